#include "golive/health/platform_rules.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace corvalith::golive {
namespace {

// One look at the hub: its interval, and its keyframe count (which is also
// the latest keyframe's sequence number).
struct Look {
  std::optional<std::uint32_t> interval_ms;
  std::uint64_t keyframes = 0;
  bool flagged = false;  // expected after the look
};

struct Case {
  const char* name;
  DestinationKind kind;
  std::vector<Look> looks;
};

TEST(WatchKeyframes, FlagsFromTheSecondNewKeyframeOverTheLimitAndClearsAtTheFirstWithinIt) {
  const std::vector<Case> cases = {
      {"twitch at 3 s", DestinationKind::Twitch, {{3000, 2, false}, {3000, 3, true}, {3000, 4, true}}},
      {"youtube at 4 s", DestinationKind::Youtube, {{4000, 2, false}, {4000, 3, false}, {4000, 9, false}}},
      {"kick back within", DestinationKind::Kick, {{3000, 2, false}, {3000, 3, true}, {2000, 4, false}}},
      // The same keyframe seen again counts once.
      {"no new keyframe", DestinationKind::Twitch, {{3000, 2, false}, {3000, 2, false}, {3000, 2, false}}},
      {"none yet", DestinationKind::Twitch, {{3000, 0, false}, {3000, 0, false}, {3000, 1, false}}},
      // An interval nobody knows any more starts the count over.
      {"unknown resets", DestinationKind::Twitch, {{3000, 2, false}, {std::nullopt, 3, false}, {3000, 4, false}}},
      {"flag lost then",
       DestinationKind::Twitch,
       {{3000, 2, false}, {3000, 3, true}, {std::nullopt, 3, false}, {3000, 4, false}, {3000, 5, true}}},
  };
  for (const auto& c : cases) {
    const auto limits = platform_rule_limits(c.kind);
    ASSERT_TRUE(limits) << c.name;
    KeyframeWatch watch;
    for (std::size_t i = 0; i < c.looks.size(); ++i) {
      const Look& l = c.looks[i];
      watch_keyframes(watch, l.interval_ms, l.keyframes, l.keyframes, limits->max_keyframe_ms);
      EXPECT_EQ(watch.flagged, l.flagged) << c.name << ", look " << i;
    }
  }
  EXPECT_FALSE(platform_rule_limits(DestinationKind::Custom)) << "a server of your own isn't watched";
}

TEST(WatchKeyframes, TheCountStopsAtItsTop) {
  KeyframeWatch watch{.last_sequence = 1, .count = 4294967295U, .flagged = true};
  watch_keyframes(watch, 9000, 2, 2, 2250);
  EXPECT_EQ(watch.count, 4294967295U);
  EXPECT_TRUE(watch.flagged);
}

}  // namespace
}  // namespace corvalith::golive
