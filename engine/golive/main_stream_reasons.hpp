// Why the main stream reaches nobody: every main-picture destination switched
// on has failed (and no standby backup carries it), or all that send are only
// reconnecting. The Studio's stream status and the go-live view say it in one
// sentence, the reason of the first such destination.
#pragma once

#include <optional>
#include <string>

#include "engine/golive/golive_state.hpp"

namespace corvalith::engine {

// None while one of them sends, waits, is paused, or hasn't started without a reason.
[[nodiscard]] std::optional<std::string> main_failure_reason(GoLiveState& state);
// None while one of them (or a standby backup of one) is live or paused.
[[nodiscard]] std::optional<std::string> main_reconnect_reason(GoLiveState& state);

}  // namespace corvalith::engine
