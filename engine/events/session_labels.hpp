// The stream session's label state (the session part of `StreamRun`): each
// platform event into the credits roll and the session's counts, latest
// supporters and tip totals, and the text of one label key read from it. The
// labels whose settings don't pass their check show these values.
//
//   const bool credits_changed = apply_event_to_session_labels(run, event);
//   session_label_value(run, "latest_tip");   // "ana €5.00"
#pragma once

#include <string>
#include <string_view>

#include "core/model/event.hpp"
#include "engine/settings_state.hpp"

namespace corvalith::engine {

// The credits roll takes the event first; its answer (true when the roll
// changed) is the answer. Counts stop at their largest value.
bool apply_event_to_session_labels(StreamRun& run, const core::Event& event);

// Empty for a key it doesn't know and for a value not there yet; counts in
// plain decimal digits.
[[nodiscard]] std::string session_label_value(const StreamRun& run, std::string_view key);

}  // namespace corvalith::engine
