// Graphics errors that no error scope caught: counted, logged at the 1st, 2nd, 4th,
// 8th ... one, and (unless a validation error) left as a sentence for the user.
#pragma once

#include <string>
#include <string_view>

#include "ziroraraz/gpu/compositor_state.hpp"

namespace corvalith::ziroraraz {

[[nodiscard]] std::string collapse_whitespace(std::string_view text);
void graphics_error_text(ErrorState& state, const vk::GpuError& error);
// The device-lost callback: the reason is not the program's own destroying of it.
void device_lost_text(ErrorState& state, std::string_view message);

}  // namespace corvalith::ziroraraz
