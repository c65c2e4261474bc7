/*
 * Feeds single tags to catch_up_filter and checks which are dropped when a reader is a little
 * behind, far behind or has no hub times to compare with. One CatchUpState carries the effect of
 * earlier calls, so the order of calls within a test matters.
 */
#include "golive/hub/catch_up.hpp"

#include <gtest/gtest.h>

namespace corvalith::golive {
namespace {

// Without a keyframe time no jump can start, which leaves only the skipping per track to test.
PublishedTimes hub_at(std::uint32_t newest, std::optional<std::uint32_t> key = std::nullopt,
                      std::optional<std::uint32_t> prev = std::nullopt) {
  return {newest, key, prev};
}

TEST(CatchUpFilter, ALittleBehindATrackSkipsToItsNextKeyframe) {
  struct Case {
    const char* what;
    std::uint64_t backlog;
    std::uint32_t behind_ms;
    bool drop;
  };
  const Case cases[] = {
      {"backlog 3 never drops", 3, 5000, false},
      {"900 ms behind is sent", 10, 900, false},
      {"901 ms behind is dropped", 10, 901, true},
      {"1,000 ms behind is dropped", 10, 1000, true},
  };
  for (const auto& c : cases) {
    // Each case needs a new state, since a dropped tag marks its track.
    CatchUpState s;
    const std::uint32_t ts = 10000;
    EXPECT_EQ(catch_up_filter(s, hub_at(ts + c.behind_ms), {0, false, ts, c.backlog}), c.drop) << c.what;
  }
  CatchUpState s;
  ASSERT_TRUE(catch_up_filter(s, hub_at(11000), {0, false, 10000, 10}));
  // A backlog of 1 is under the minimum of 4, so only the mark left by the call before can drop
  // this tag.
  EXPECT_TRUE(catch_up_filter(s, hub_at(11000), {0, false, 10033, 1})) << "the marked track keeps dropping";
  EXPECT_FALSE(catch_up_filter(s, hub_at(11000), {0, true, 10066, 10})) << "until its keyframe";
  EXPECT_FALSE(catch_up_filter(s, hub_at(11000), {0, false, 10100, 1}));
}

TEST(CatchUpFilter, FarBehindItJumpsToTheNewestKeyframe) {
  CatchUpState s;
  const PublishedTimes hub = hub_at(12000, 11500, 10500);
  // The tag is 2000 ms behind and the older keyframe at 10500 is still ahead of it, so a jump to
  // 11500 starts.
  EXPECT_TRUE(catch_up_filter(s, hub, {0, false, 10000, 50}));
  EXPECT_TRUE(s.jumping);
  EXPECT_TRUE(catch_up_filter(s, hub, {5, true, 11500, 40})) << "other tracks wait";
  EXPECT_TRUE(catch_up_filter(s, hub, {0, true, 10500, 40})) << "a keyframe before the target";
  // A still newer keyframe in the hub moves the target.
  const PublishedTimes newer = hub_at(14000, 13000, 11500);
  EXPECT_TRUE(catch_up_filter(s, newer, {0, false, 10600, 40}));
  EXPECT_EQ(s.target_ts, 13000U);
  EXPECT_FALSE(catch_up_filter(s, newer, {0, true, 13000, 2})) << "the target keyframe ends the jump";
  EXPECT_FALSE(s.jumping);
  // The jump marked all tracks and its end cleared only track 0.
  EXPECT_TRUE(catch_up_filter(s, newer, {5, false, 13010, 1})) << "track 5 resumes at its own keyframe";
  EXPECT_FALSE(catch_up_filter(s, newer, {5, true, 13020, 1}));
}

TEST(CatchUpFilter, WithoutHubTimesEverythingIsSent) {
  CatchUpState s;
  EXPECT_FALSE(catch_up_filter(s, PublishedTimes{}, {0, false, 0, 1000}));
}

}  // namespace
}  // namespace corvalith::golive
