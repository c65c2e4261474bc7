// The engine's stream labels: one label state behind one lock, with the flag that
// says whether it has been filled from the event log yet; and the operations that
// keep it current: the fill at start and per time zone, each audience event, the
// reset at a stream's start.
//
//   co_await record_label_event(engine, event);   // tallies, then publishes the labels
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "core/design/overlay.hpp"
#include "core/labels/stream_labels.hpp"
#include "core/model/event.hpp"
#include "engine/engine.hpp"
#include "engine/locked_value.hpp"

namespace corvalith::engine {

struct LabelState {
  core::StreamLabelState state;
  bool hydrated = false;  // filled from the event log once
};

// The overlays that hold a label widget, as read at one overlays generation of
// the store: current for as long as the store's generation is the same.
struct LabelOverlays {
  std::uint64_t generation = 0;
  std::vector<core::Overlay> overlays;
};

struct StreamLabels {
  LockedValue<LabelState> guarded;
  LockedValue<std::optional<LabelOverlays>> overlays;
  // One publication at a time; requests that come meanwhile are all covered by
  // the next one, which starts after their changes.
  async::Semaphore publishing{1};
  std::atomic<std::uint64_t> publish_requested{0};
  std::atomic<std::uint64_t> publish_covered{0};
};

// The latest supporters, the all-time tally and this month's at UTC from the event
// log; a failure is logged and the next caller tries again.
[[nodiscard]] async::Task<void> hydrate_stream_labels(Engine& engine);

// Makes sure the state holds the zone's current month, loading it when it is missing
// or another month; a failed load is dropped silently.
[[nodiscard]] async::Task<void> ensure_month_stats(Engine& engine, core::ZoneKey zone, std::int64_t now_ms);

// One audience event into the labels, then the labels sent to the overlays. A
// reversal that leaves no remembered tip reads the latest tip back from the log.
[[nodiscard]] async::Task<void> record_label_event(Engine& engine, core::Event event);

// A new stream: this session's tally starts empty.
void reset_stream_labels(Engine& engine);

}  // namespace corvalith::engine
