// The counters of the stream session as the page's summary shows them: a copy
// of the running tally (started_at, follows, subscriptions, tips per
// currency, bits, chat lines per platform), the peak and the current viewer
// count per platform, taken under the settings lock and never waiting.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.hpp"

namespace corvalith::engine {

struct SessionStats {
  std::optional<std::int64_t> started_at;  // none before the first stream of this run
  std::uint32_t follows = 0;
  std::uint32_t subs = 0;
  std::vector<std::pair<std::string, std::int64_t>> tips;  // currency, minor units, in the order first taken
  std::uint64_t bits = 0;
  std::uint32_t messages = 0;  // chat lines over every platform
  std::uint64_t peak_viewers = 0;
  std::map<std::string, std::uint64_t> viewers;  // by platform name; a platform without a count has none
};

[[nodiscard]] SessionStats session_stats_snapshot(const Engine& engine);

}  // namespace corvalith::engine
