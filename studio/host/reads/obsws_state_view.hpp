// The Studio's state as the obs-websocket server samples it for its events:
// scenes, transition, outputs, audio inputs and the items of the scenes on
// screen, read on the window's thread from the open Studio.
#pragma once

#include <expected>
#include <string>

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::studio {

// "Start the Studio first." while no collection is open.
[[nodiscard]] std::expected<json::Value, std::string> obsws_state_view(StudioState& state);

}  // namespace corvalith::studio
