// One tick of the watch over an applied configuration: whether the Studio is on
// air, the encoder-skipped and lagged frames of the first minute on air, and what
// to do next. A problem seen on air only prepares a rollback offer, shown once the
// outputs stop; off air, a configuration nobody kept in time is rolled back.
#pragma once

#include <cstdint>
#include <optional>

#include "base/json/value.hpp"
#include "engine/studio/auto_config_control.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kTimeoutOfferReason =
    "Settings weren't confirmed within 30 s while live. Restore your previous settings or Keep.";

struct WatchSample {
  bool on_air = false;
  std::uint64_t lagged = 0;
  std::uint64_t skipped = 0;
};

// Read from the Studio's statistics; none counts as off air.
[[nodiscard]] WatchSample watch_sample_of(const std::optional<json::Value>& stats);

enum class WatchStep : std::uint8_t {
  Wait,             // look again at the next tick
  End,              // the task has nothing more to do
  EndOfWatch,       // kept and its first minute on air went well: the state becomes idle
  TimeoutRollback,  // not kept in time while off air
  Offer,            // an offer prepared on air is now shown (rollback_offered)
};

[[nodiscard]] WatchStep watch_tick(PendingAutoConfig& p, const WatchSample& s, SteadyTime now);

}  // namespace corvalith::engine
