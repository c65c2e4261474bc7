// What the stream labels read from the event log: the newest event of each
// label kind, the all-time and this month's tallies at start, one counting
// window's tally, and the overlays that show a label. Reads only.
#pragma once

#include <cstdint>
#include <vector>

#include "base/async/task.hpp"
#include "core/design/overlay.hpp"
#include "core/labels/label_stats.hpp"
#include "core/labels/time_zones.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

struct LabelHydration {
  core::LatestValues latest;
  core::LabelStats all_time;
  core::LabelStats month;
};

struct LabelWindow {
  core::LabelStats stats;
  std::uint64_t newest_seq = 0;  // 0 for an empty log
};

[[nodiscard]] async::Task<EngineResult<core::LatestValues>> latest_label_events_job(const Engine& engine);
// Three reads; the first failure is the answer, nothing read before it is handed back.
[[nodiscard]] async::Task<EngineResult<LabelHydration>> hydrate_labels_job(const Engine& engine,
                                                                          core::MonthBounds month);
// [start, end), the tally and the newest seq from one snapshot.
[[nodiscard]] async::Task<EngineResult<LabelWindow>> label_window_job(const Engine& engine, std::int64_t start,
                                                                     std::int64_t end);
// Oldest first.
[[nodiscard]] async::Task<EngineResult<std::vector<core::Overlay>>> label_overlays_job(const Engine& engine);

}  // namespace corvalith::engine
