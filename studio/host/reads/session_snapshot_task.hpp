// The session marker's snapshot, taken on the window's thread every 2 s: which of
// the outputs the marker names the Studio holds (held, not necessarily active), or
// none while no Studio is open. It only reads the state.
#pragma once

#include <optional>

#include "studio/lifecycle/studio_state.hpp"
#include "studio/session/session_note.hpp"

namespace corvalith::studio {

[[nodiscard]] std::optional<Recovered> session_snapshot_task(const StudioState& state);

}  // namespace corvalith::studio
