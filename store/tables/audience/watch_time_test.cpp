/*
 * Checks how credits add up, where the cap applies and that a credit refreshes the timestamp.
 */
#include "store/tables/audience/watch_time.hpp"

#include <gtest/gtest.h>

#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using core::Platform;
using WatchTime = testing::StoreTest;

TEST_F(WatchTime, WatchMinutesAddUpToTheCap) {
  EXPECT_EQ(*add_watch_minutes(db(), {}, 5), 0u);
  // The same account twice in one call is credited twice: 5 + 5 = 10, with 2 pairs reported.
  const AccountRef twice[] = {{Platform::Twitch, "u"}, {Platform::Twitch, "u"}};
  EXPECT_EQ(*add_watch_minutes(db(), twice, 5), 2u);
  EXPECT_EQ(*get_watch_minutes(db(), Platform::Twitch, "u"), 10);
  EXPECT_EQ(*get_watch_minutes(db(), Platform::Kick, "u"), std::nullopt);
  const AccountRef big[] = {{Platform::Kick, "b"}};
  ASSERT_TRUE(add_watch_minutes(db(), big, 200'000'000));
  EXPECT_EQ(*get_watch_minutes(db(), Platform::Kick, "b"), 200'000'000);  // a first credit is not capped
  // Starts 10 below the cap, with updated_at at 0 so that the last check can only pass if a credit
  // rewrote it. The first 30 reaches the cap and the second stays there.
  run("UPDATE watch_time SET minutes = 99999990, updated_at = 0 WHERE user_id = 'u'");
  const AccountRef one[] = {{Platform::Twitch, "u"}};
  ASSERT_TRUE(add_watch_minutes(db(), one, 30));
  ASSERT_TRUE(add_watch_minutes(db(), one, 30));
  EXPECT_EQ(*get_watch_minutes(db(), Platform::Twitch, "u"), kWatchMinutesCap);
  EXPECT_GT(number("SELECT updated_at FROM watch_time WHERE user_id = 'u'"), 0);
}

}  // namespace
}  // namespace corvalith::store
