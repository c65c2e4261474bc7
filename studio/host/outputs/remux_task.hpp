// The remux task: one recorded file to MP4 beside it, refused while the running
// recording may still be writing a part of it.
#pragma once

#include <expected>
#include <string>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// {"to": the MP4 path}.
[[nodiscard]] std::expected<json::Value, std::string> remux_task(const StudioState& state, const std::string& path);

}  // namespace corvalith::studio
