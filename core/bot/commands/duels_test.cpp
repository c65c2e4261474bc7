/*
 * Exercises the waiting list of duels with hand-picked times, then the matching of command names.
 * The steps within a test build on one list, so their order matters: each result depends on the
 * duels added, taken or expired before it.
 */
#include "core/bot/commands/duels.hpp"

#include <gtest/gtest.h>
#include "base/testing/problem_text.hpp"

namespace corvalith::core {
namespace {

using base::testing::problem_text;

// Stake and display name are fixed, since no case here looks at them.
PendingDuel duel(std::string challenger, std::string target, std::int64_t expires, std::string platform = "twitch") {
  return {std::move(platform), std::move(challenger), "Name", std::move(target), 100, expires};
}

TEST(Duels, WaitingChallenges) {
  PendingDuels d;
  EXPECT_FALSE(add_duel(d, duel("ann", "bob", 1000), 0));
  EXPECT_EQ(problem_text(add_duel(d, duel("ann", "cy", 1000), 10)), "You already have a duel waiting.");
  EXPECT_FALSE(add_duel(d, duel("ann", "cy", 1000, "kick"), 10));  // another platform
  // The target clashes across platforms and in another case, unlike the challenger, who is tied to
  // one platform.
  EXPECT_EQ(problem_text(add_duel(d, duel("dee", "BOB", 1000, "youtube"), 10)), "They already have a duel waiting.");
  EXPECT_FALSE(add_duel(d, duel("bob", "eve", 1000), 10));  // a target may challenge someone else
  EXPECT_FALSE(take_duel(d, "Twitch", "bob", 20));          // the platform is exact
  auto taken = take_duel(d, "twitch", "BoB", 20);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->challenger, "ann");
  // Three were added and one was taken; ann's on kick and bob's remain.
  EXPECT_EQ(d.size(), 2u);
  // Expiring at the current time: gone, it neither blocks nor is taken.
  EXPECT_FALSE(take_duel(d, "twitch", "eve", 1000));
  // The earlier duel from bob to eve ended at exactly 1000, so the same pair may start again.
  EXPECT_FALSE(add_duel(d, duel("bob", "eve", 2000), 1000));
}

TEST(Duels, Bound) {
  PendingDuels d;
  for (int i = 0; i < 200; ++i) ASSERT_FALSE(add_duel(d, duel("c" + std::to_string(i), "t" + std::to_string(i), 5000), 0));
  // Both c0 and t0 are already waiting, yet the full list is reported because the limit is checked
  // first.
  EXPECT_EQ(problem_text(add_duel(d, duel("c0", "t0", 5000), 0)), "Too many duels at once; try again in a minute.");
  EXPECT_FALSE(add_duel(d, duel("c0", "x", 9000), 5000));  // all expired meanwhile
}

TEST(Duels, CommandNames) {
  Command c;
  c.name = "!Discord";
  c.aliases = {"!dc", "!caf\u00e9"};
  EXPECT_TRUE(matches_name_or_alias(c, "!discord"));
  EXPECT_TRUE(matches_name_or_alias(c, "!DC"));
  EXPECT_TRUE(matches_name_or_alias(c, "!CAF\u00e9"));
  EXPECT_FALSE(matches_name_or_alias(c, "!caf\u00c9"));  // non-ASCII letters match exactly
  EXPECT_FALSE(matches_name_or_alias(c, "!disc"));
}

}  // namespace
}  // namespace corvalith::core
