// What the overlay pages' label widgets say: one overlay's label texts and combo
// train views, computed from the stream label state and each widget's settings;
// their publication to every overlay that shows a label; and the text of every
// label source at once, for the API.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "core/design/overlay.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

struct OverlayLabels {
  json::Value labels = json::Value::object();        // widget id: its text
  json::Value label_trains = json::Value::object();  // widget id: the running train's view, or null
};

// Waits for the month loads the overlay's labels need, then computes every text
// under the label lock.
[[nodiscard]] async::Task<OverlayLabels> build_overlay_labels(Engine& engine, const core::Overlay& overlay);

// A "state" frame with the labels to each overlay that holds a label widget, oldest
// first; a failed listing sends nothing. One publication runs at a time, and the
// calls that wait meanwhile are answered by the next one. The overlays are read
// from the store only when it wrote an overlay since the last read.
[[nodiscard]] async::Task<void> publish_overlay_labels(Engine& engine);

// Every label source's text by its name, the viewer's months at `tz_offset_min`
// (clamped to -720 to 840): empty when nothing but zeros would be shown.
[[nodiscard]] async::Task<std::map<std::string, std::string>> current_label_texts(Engine& engine,
                                                                                 std::int32_t tz_offset_min);

}  // namespace corvalith::engine
