/*
 * Looks up the bitrate and keyframe limits of a destination kind and checks keyframe spacing
 * against such a limit. The caller keeps one KeyframeWatch and passes it in at each look, since a
 * flag depends on the looks before it.
 */
#include "golive/health/platform_rules.hpp"

#include <limits>

namespace corvalith::golive {

std::optional<PlatformRuleLimits> platform_rule_limits(DestinationKind kind) {
  switch (kind) {
    case DestinationKind::Twitch:
      return PlatformRuleLimits{6000, 2250, 2};
    case DestinationKind::Youtube:
      return PlatformRuleLimits{51000, 4250, 4};
    case DestinationKind::Kick:
      return PlatformRuleLimits{8000, 2250, 2};
    case DestinationKind::Custom:
      break;
  }
  return std::nullopt;
}

void watch_keyframes(KeyframeWatch& watch, std::optional<std::uint32_t> interval_ms, std::uint64_t keyframes_seen,
                     std::uint64_t latest_sequence, std::uint32_t limit_ms) {
  if (!interval_ms) {
    watch = KeyframeWatch{};
    return;
  }
  if (keyframes_seen == 0 || (watch.last_sequence && *watch.last_sequence >= latest_sequence)) return;
  watch.last_sequence = latest_sequence;
  if (*interval_ms > limit_ms) {
    // With a limit of 2250, new keyframes at 3000, 3000 and 2000 give count 1, then count 2 and
    // the flag, then both cleared.
    const bool before = watch.count != 0;
    if (watch.count < std::numeric_limits<std::uint32_t>::max()) ++watch.count;
    if (before) watch.flagged = true;
  } else {
    watch.count = 0;
    watch.flagged = false;
  }
}

}  // namespace corvalith::golive
