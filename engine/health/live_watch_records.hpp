// What the live watch keeps for others to read, each behind its own lock and
// never taken together: the stream's latest health verdict, the auto-quality
// state of the main stream and of every encode group (whose problem time says
// when the upload last struggled), and the sidechain loops the streamer has
// already been told the Studio broke. All start empty with the engine and are
// never saved.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/show/auto_quality.hpp"
#include "core/show/stream_health.hpp"
#include "engine/locked_value.hpp"

namespace corvalith::engine {

// A source whose sidechain compressor the Studio silenced, and the source it listens to.
struct SidechainCycle {
  std::string source;
  std::string key;
  bool operator==(const SidechainCycle&) const = default;
};

struct LiveWatchRecords {
  LockedValue<std::optional<core::HealthVerdict>> health_verdict;
  LockedValue<core::AutoQualityState> auto_quality_main;
  // By encode group name.
  LockedValue<std::map<std::string, core::AutoQualityState>> auto_quality_groups;
  LockedValue<std::vector<SidechainCycle>> known_sidechain_cycles;
};

}  // namespace corvalith::engine
