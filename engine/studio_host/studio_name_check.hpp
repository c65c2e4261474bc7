// The name rule as the engine checks it before a request reaches the Studio: a
// bad name is the caller's input error, answered without asking the Studio.
#pragma once

#include <string_view>

#include "engine/error.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kStudioNameRule = "name: 1 to 100 letters on one line.";

[[nodiscard]] EngineResult<void> check_studio_name(std::string_view name);

}  // namespace corvalith::engine
