// What the desktop Studio reports of its outputs from the window thread's state:
// the stream that counts as the main one, and the output members its readers take
// from the statistics beside the Studio's own document (the recording as
// "record", the vertical and lighter streams). Run on the window's thread.
#pragma once

#include "base/json/value.hpp"
#include "studio/lifecycle/studio_state.hpp"

namespace corvalith::desktop {

// {"active", "reconnecting", "seconds", "error"} of one output.
[[nodiscard]] json::Value output_report(const studio::StudioOutput& output);

// The main stream; else the encode group "main"; else the first active group
// that isn't vertical; else an active lighter stream; else any active group;
// else an active vertical stream. Null when none qualifies.
[[nodiscard]] json::Value main_stream_report(const studio::StudioState& state);

void add_output_readings(json::Value& stats, const studio::StudioState& state);

}  // namespace corvalith::desktop
