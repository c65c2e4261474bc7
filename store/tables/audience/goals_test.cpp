/*
 * Exercises goal storage against a test database: which goals are refused, what a second save may
 * change, and how contributions are counted and taken back. The goal helper builds a goal, each
 * test alters it where needed, stores it with upsert_goal and then checks the returned value, the
 * error text or what load_goals reads back. Steps inside a test build on the rows left by earlier
 * ones, so their order matters.
 */
#include "store/tables/audience/goals.hpp"

#include "store/testing/test_db.hpp"

namespace corvalith::store {
namespace {

using GoalsTest = testing::StoreTest;
using core::Platform;

// Gives a goal that passes the checks with its defaults. It sets no currency, so a Tips goal made
// here is refused until the test fills one in.
core::Goal goal(std::string id, core::GoalKind kind = core::GoalKind::Follows, std::int64_t target = 10) {
  core::Goal g;
  g.id = std::move(id);
  g.title = "Goal";
  g.kind = kind;
  g.target = target;
  return g;
}

TEST_F(GoalsTest, GoalsAreCheckedBeforeTheyAreStored) {
  struct Case {
    core::Goal g;
    std::string_view want;
  };
  // 81 characters is one past the limit, so this pins the upper edge.
  auto long_title = goal("a");
  long_title.title = std::string(81, 'x');
  auto blank = goal("a");
  blank.title = "   ";
  const Case cases[] = {
      {long_title, "a goal needs a title of up to 80 characters"},
      {blank, "a goal needs a title of up to 80 characters"},
      {goal("a", core::GoalKind::Follows, 0), "the target must be more than zero"},
      {goal("a", core::GoalKind::Tips), "a tips goal needs a currency"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_text(upsert_goal(db(), c.g).error()), c.want);
  // Eighty "ü" take 160 bytes in UTF-8, so this title passes only if the limit counts characters
  // and not bytes.
  auto wide = goal("w");
  wide.title.clear();
  for (int i = 0; i < 80; ++i) wide.title += "ü";
  EXPECT_TRUE(upsert_goal(db(), wide));
  EXPECT_TRUE(upsert_goal(db(), goal("f", core::GoalKind::Follows, 1)));
  // Only "w" and "f" are there: the refused "a" goals left no row behind.
  EXPECT_EQ(load_goals(db())->size(), 2u);
}

TEST_F(GoalsTest, SavingAgainKeepsTheStoredProgress) {
  auto tips = goal("t", core::GoalKind::Tips);
  tips.currency = "EUR";
  ASSERT_TRUE(upsert_goal(db(), tips));
  ASSERT_TRUE(adjust_goal_progress(db(), "t", 5));
  // The caller's current of 99 must be ignored, leaving the 5 from adjust_goal_progress.
  tips.current = 99;
  ASSERT_TRUE(upsert_goal(db(), tips));
  EXPECT_EQ((*load_goals(db()))[0].current, 5);
  tips.currency = "USD";
  EXPECT_EQ(to_text(upsert_goal(db(), tips).error()),
            "This goal already has progress, so its kind and currency can't change. Make a new goal instead.");
  // Back at 0 progress, the currency change refused above goes through.
  ASSERT_TRUE(adjust_goal_progress(db(), "t", -5));
  ASSERT_TRUE(upsert_goal(db(), tips));
  EXPECT_EQ((*load_goals(db()))[0].current, 0);
  EXPECT_EQ((*load_goals(db()))[0].currency, "USD");
}

TEST_F(GoalsTest, ContributionsCountOnceAndRefundExactly) {
  ASSERT_TRUE(upsert_goal(db(), goal("a")));
  ASSERT_TRUE(upsert_goal(db(), goal("b")));
  EXPECT_EQ((*record_goal_contribution(db(), "a", Platform::Twitch, "e1", 5))->current, 5);
  // The same goal, platform and event id again is an empty result, not an error. An amount of 0
  // gives the same.
  EXPECT_EQ(*record_goal_contribution(db(), "a", Platform::Twitch, "e1", 5), std::nullopt);
  EXPECT_EQ(*record_goal_contribution(db(), "a", Platform::Twitch, "e2", 0), std::nullopt);
  // Event "e1" was already counted for "a", but each goal keeps its own record of it.
  EXPECT_EQ((*record_goal_contribution(db(), "b", Platform::Twitch, "e1", 3))->current, 3);
  EXPECT_FALSE(record_goal_contribution(db(), "zz", Platform::Twitch, "e1", 3));  // no such goal: foreign key
  // One refund covers both goals the event fed: "a" goes from 5 to 0 and "b" from 3 to 0.
  auto refunded = refund_goal_contributions(db(), Platform::Twitch, "e1");
  ASSERT_EQ(refunded->size(), 2u);
  for (const auto& g : *refunded) EXPECT_EQ(g.current, 0);
  EXPECT_TRUE(refund_goal_contributions(db(), Platform::Twitch, "e1")->empty());
  EXPECT_EQ(adjust_goal_progress(db(), "a", -7)->current, -7);  // no floor at zero
  ASSERT_TRUE(record_goal_contribution(db(), "b", Platform::Kick, "e9", 4));
  ASSERT_TRUE(delete_goal(db(), "b"));
  EXPECT_TRUE(refund_goal_contributions(db(), Platform::Kick, "e9")->empty());
  EXPECT_EQ(to_text(delete_goal(db(), "b").error()), "goal not found");
  EXPECT_EQ(to_text(adjust_goal_progress(db(), "b", 1).error()), "goal not found");
}

}  // namespace
}  // namespace corvalith::store
