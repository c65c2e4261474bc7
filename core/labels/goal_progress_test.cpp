/*
 * Checks the amount an event adds for each goal kind, along with the time and origin filters that
 * come before it. Events are built with at() and goals with goal(), which share a fixed time
 * window, so 1,500 is used wherever time is not the point.
 */
#include <gtest/gtest.h>

#include "core/labels/goal_progress.hpp"

namespace corvalith::core {
namespace {

Event at(std::int64_t ms, EventKind k, EventOrigin origin = EventOrigin::Live) {
  Event e;
  e.occurred_at = ms;
  e.origin = origin;
  e.kind = std::move(k);
  return e;
}

// Each goal runs from 1,000 to 2,000; the tests at 999, 1,000 and 2,000 depend on these two
// values.
Goal goal(GoalKind kind, std::optional<std::string> currency = std::nullopt) {
  Goal g;
  g.kind = kind;
  g.currency = std::move(currency);
  g.starts_at = 1'000;
  g.ends_at = 2'000;
  return g;
}

kind::Tip tip(std::int64_t minor, std::string cur, TipStatus s) {
  return kind::Tip{Actor{}, Money{minor, std::move(cur)}, {}, TipProvider::Stripe, "r", s};
}

TEST(GoalProgress, WhatCounts) {
  const Goal follows = goal(GoalKind::Follows);
  EXPECT_EQ(goal_progress_amount(follows, at(1'000, kind::Follow{})), 1);
  EXPECT_EQ(goal_progress_amount(follows, at(999, kind::Follow{})), 0);
  EXPECT_EQ(goal_progress_amount(follows, at(2'000, kind::Follow{})), 0);
  for (EventOrigin o : {EventOrigin::Backfill, EventOrigin::Replay, EventOrigin::Test}) {
    EXPECT_EQ(goal_progress_amount(follows, at(1'500, kind::Follow{}, o)), 0);
  }

  const Goal subs = goal(GoalKind::Subs);
  EXPECT_EQ(goal_progress_amount(subs, at(1'500, kind::GiftBatch{Actor{}, Tier{tier::Tier1{}}, 5})), 5);
  // The last Actor fills gifted_by, so this subscription counts 0 until the reset below makes it
  // an ordinary one worth 1.
  kind::Subscription gifted{Actor{}, Tier{tier::Tier1{}}, 1, {}, Actor{}};
  EXPECT_EQ(goal_progress_amount(subs, at(1'500, gifted)), 0);
  gifted.gifted_by.reset();
  EXPECT_EQ(goal_progress_amount(subs, at(1'500, gifted)), 1);

  const Goal usd = goal(GoalKind::Tips, "USD");
  // The currency matches in either case: "usd" counts towards a USD goal.
  EXPECT_EQ(goal_progress_amount(usd, at(1'500, tip(500, "usd", TipStatus::Captured))), 500);
  for (TipStatus s : {TipStatus::Pending, TipStatus::Refunded, TipStatus::Disputed}) {
    EXPECT_EQ(goal_progress_amount(usd, at(1'500, tip(500, "USD", s))), 0);
  }
  EXPECT_EQ(goal_progress_amount(usd, at(1'500, tip(-500, "USD", TipStatus::Captured))), 0);
  EXPECT_EQ(goal_progress_amount(usd, at(1'500, kind::PaidMessage{Actor{}, Money{300, "USD"}, {}, {}})), 300);
  // A tips goal without a currency takes no money at all, whatever the tip's currency.
  EXPECT_EQ(goal_progress_amount(goal(GoalKind::Tips), at(1'500, tip(500, "USD", TipStatus::Captured))), 0);

  const Goal bits = goal(GoalKind::Bits);
  // The largest unsigned amount must come out as the signed maximum, not as a negative number.
  EXPECT_EQ(goal_progress_amount(bits, at(1'500, kind::PlatformGift{Actor{}, PlatformValue{ValueUnit{}, UINT64_MAX}, {}})),
            INT64_MAX);
  EXPECT_EQ(goal_progress_amount(goal(GoalKind::Custom), at(1'500, kind::Follow{})), 0);
}

}  // namespace
}  // namespace corvalith::core
