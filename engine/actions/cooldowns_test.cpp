/*
 * Drives Cooldowns::pass with made-up times in milliseconds, so no test has to wait.
 */
#include "engine/actions/cooldowns.hpp"

#include <gtest/gtest.h>

#include <string>

namespace corvalith::engine {
namespace {

TEST(Cooldowns, AKeyPassesAgainOnlyOnceItsSecondsHaveGone) {
  Cooldowns c;
  EXPECT_TRUE(c.pass("voice:clip", 20, 1'000));
  EXPECT_FALSE(c.pass("voice:clip", 20, 20'999));
  EXPECT_TRUE(c.pass("voice:Brb", 5, 20'999)) << "keys are apart";
  EXPECT_TRUE(c.pass("voice:clip", 20, 21'000));
  EXPECT_FALSE(c.pass("voice:clip", 20, 21'001)) << "the pass at 21 s starts a new wait";
  // Only 1 s has gone since the pass at 21 s. Had this refusal been recorded, the call at 26 s
  // would fail too.
  EXPECT_FALSE(c.pass("voice:clip", 5, 22'000)) << "a refusal changes nothing";
  EXPECT_TRUE(c.pass("voice:clip", 5, 26'000));
}

TEST(Cooldowns, PruningKeepsTheKeysStillWaiting) {
  Cooldowns c;
  ASSERT_TRUE(c.pass("long", 3600, 0));
  // Nothing has expired at time 0, so the prune must drop the keys expiring soonest; "long"
  // expires last and stays.
  for (std::size_t i = 0; i < kCooldownKeysPruned + 10; ++i) ASSERT_TRUE(c.pass("k" + std::to_string(i), 1, 0));
  EXPECT_FALSE(c.pass("long", 3600, 5'000)) << "only expired keys were dropped";
  EXPECT_TRUE(c.pass("k3", 1, 5'000));
}

}  // namespace
}  // namespace corvalith::engine
