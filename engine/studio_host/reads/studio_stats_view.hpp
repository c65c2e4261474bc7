// The Studio's statistics as the engine answers them: the Studio's own document
// with what only the engine knows added: the live watch's health verdict (held
// to "good" while only some destinations fail), whether the upload struggled
// lately, a stream delay still draining or holding data, and the stream's
// failure on every destination or its reconnect reason. Every document read
// also tells the sidechain loops the Studio broke. 422 "studio_unavailable"
// without a desktop Studio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "core/show/stream_health.hpp"
#include "engine/error.hpp"
#include "engine/health/live_watch_records.hpp"
#include "studio/host/studio_host.hpp"

namespace corvalith::engine {

class Engine;

// The score a verdict keeps while some, not all, destinations fail or reconnect.
inline constexpr std::uint8_t kPartlyFailingScore = 75;
inline constexpr std::int64_t kStrugglingWindowMs = 10'000;
inline constexpr std::int64_t kTroubleWindowMs = 60'000;

// What the engine adds, each read under its own lock, one after the other.
struct StatsAdditions {
  std::optional<core::HealthVerdict> health;
  std::size_t destinations = 0;  // states of the destinations the stream sends to
  std::size_t troubled = 0;      // of them failed or reconnecting
  bool upload_struggling = false;
  bool upload_trouble = false;
  std::optional<studio::HostOutputStats> draining;  // a stopped stream's delay still being sent
  std::optional<std::string> failure;
  std::optional<std::string> reconnect_reason;
};

// Whether the upload struggled less than `window_ms` before `now_ms`: any encode
// group, else the main stream. A time later than now counts as recent.
[[nodiscard]] bool upload_struggled_within(const LiveWatchRecords& records, std::int64_t now_ms,
                                           std::int64_t window_ms);

// Sets "health", "engine"/"missed_recent"/"upload_trouble", "delay" and the
// stream's members, each only where its place in the document is an object.
void add_engine_view(json::Value& stats, const StatsAdditions& additions);

[[nodiscard]] async::Task<EngineResult<json::Value>> studio_stats(const Engine& engine);

}  // namespace corvalith::engine
