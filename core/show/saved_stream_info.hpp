// What stream info keeps across runs under one settings key: the presets, the
// history of what was applied, and the info waiting for YouTube's broadcast.
#pragma once

#include <optional>
#include <vector>

#include "base/json/declare.hpp"
#include "core/show/stream_info.hpp"

namespace corvalith::core::stream_info {

struct Saved {
  std::vector<Preset> presets;    // stored order, never sorted by the load
  std::vector<HistoryEntry> history;
  std::optional<StreamInfo> youtube_pending;  // nothing waits: null
  bool operator==(const Saved&) const = default;
};
CORVALITH_JSON_RECORD(Saved);

}  // namespace corvalith::core::stream_info
