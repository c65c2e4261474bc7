// The vertical canvas's follow, on the window's thread. Nothing is followed on
// this platform: a request to follow is refused, a request to stop answers the
// no-follow state, and null only reads it.
#pragma once

#include <expected>
#include <string>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// `follow`: null, or the engine's checked request ({"scene", "item", "what"}).
[[nodiscard]] std::expected<json::Value, std::string> vertical_follow_task(const StudioState& state,
                                                                           const json::Value& follow);

}  // namespace corvalith::studio
