// What the desktop Studio reports of its outputs from the window thread's state:
// the stream that counts as the main one, and the statistics' output members
// (stream, vertical and lighter streams, recording, replay buffer, virtual
// camera, NDI, source recordings). Run on the window's thread.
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

[[nodiscard]] json::Value outputs_report(const studio::StudioState& state);

}  // namespace corvalith::desktop
