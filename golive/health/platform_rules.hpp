// The platform rules a running stream can break while it is on air: Twitch,
// YouTube and Kick refuse or degrade a stream whose bitrate stays above their
// maximum or whose keyframes come too far apart. Per destination and feed,
// one bitrate window (the 15 s mean of `RateSmoother`, held once it stays
// clearly above the limit) and one keyframe record.
#pragma once

#include <cstdint>
#include <optional>

#include "golive/golive_config.hpp"

namespace corvalith::golive {

struct PlatformRuleLimits {
  std::uint32_t max_kbps = 0;
  std::uint32_t max_keyframe_ms = 0;  // the platform's interval with some slack
  std::uint32_t keyframe_s = 0;       // the interval the platform asks for
};

// None for a server of your own: it isn't watched.
[[nodiscard]] std::optional<PlatformRuleLimits> platform_rule_limits(DestinationKind kind);

struct KeyframeWatch {
  std::optional<std::uint64_t> last_sequence;
  std::uint32_t count = 0;  // new keyframes in a row over the limit
  bool flagged = false;
  bool operator==(const KeyframeWatch&) const = default;
};

// One look at the hub: its keyframe interval (none: not known), how many
// keyframes it has seen and the sequence number of the latest. An interval
// over the limit is flagged from the second new keyframe in a row that shows
// it, and cleared by the first new one within it.
void watch_keyframes(KeyframeWatch& watch, std::optional<std::uint32_t> interval_ms, std::uint64_t keyframes_seen,
                     std::uint64_t latest_sequence, std::uint32_t limit_ms);

}  // namespace corvalith::golive
