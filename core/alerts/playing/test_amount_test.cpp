/*
 * Checks that a test amount ends up in the right number of each sample kind, rounded and held
 * within bounds, and that unusable amounts and kinds are refused. The events come from
 * make_test_event, so its samples must exist for the kinds and platforms named here.
 */
#include "core/alerts/playing/test_amount.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "core/alerts/playing/test_events.hpp"

namespace corvalith::core {
namespace {

// The one number each kind's amount lands in.
std::int64_t amount_of(const Event& e) {
  if (const auto* r = std::get_if<kind::Raid>(&e.kind)) return r->viewers;
  if (const auto* s = std::get_if<kind::Subscription>(&e.kind)) return s->months;
  if (const auto* b = std::get_if<kind::GiftBatch>(&e.kind)) return b->count;
  if (const auto* g = std::get_if<kind::PlatformGift>(&e.kind)) return static_cast<std::int64_t>(g->value.amount);
  if (const auto* p = std::get_if<kind::PaidMessage>(&e.kind)) return p->money.minor;
  if (const auto* t = std::get_if<kind::Tip>(&e.kind)) return t->money.minor;
  // An accepted amount is at least 1, so -1 can't be mistaken for one.
  return -1;
}

TEST(TestAmount, LandsInTheKindsOwnNumberWithinItsBounds) {
  struct Case {
    const char* kind;
    Platform platform;
    double amount;
    std::int64_t want;
  };
  // The rows sit at the edges: 0.4 rounds to 0 and is raised to 1, 2.5 rounds away from zero to 3,
  // and 5,000 months are cut to 1,200. The paid message of 0.001 is 0.1 minor units, which also
  // ends as 1.
  const Case cases[] = {
      {"raid", Platform::Twitch, 0.4, 1},
      {"raid", Platform::Twitch, 2.5, 3},
      {"subscription", Platform::Twitch, 5000, 1200},
      {"gift_batch", Platform::Kick, 1e9, 1'000'000'000},
      {"platform_gift", Platform::Twitch, 99.5, 100},
      {"paid_message", Platform::Youtube, 0.001, 1},
  };
  for (const auto& c : cases) {
    auto e = make_test_event(c.kind, c.platform, 1);
    ASSERT_TRUE(e) << c.kind;
    EXPECT_EQ(apply_test_amount(*e, c.amount), std::nullopt) << c.kind;
    EXPECT_EQ(amount_of(*e), c.want) << c.kind << " " << c.amount;
  }
}

TEST(TestAmount, MoneyFollowsTheCurrencysDecimals) {
  auto tip = make_test_event("tip", Platform::Twitch, 1);
  ASSERT_TRUE(tip);
  // This is a reference into the event, so it shows what each call below wrote, including the
  // currency put in capitals.
  auto& money = std::get<kind::Tip>(tip->kind).money;
  money.currency = "jpy";
  EXPECT_EQ(apply_test_amount(*tip, 750.5), std::nullopt);
  EXPECT_EQ(money.currency, "JPY");
  EXPECT_EQ(money.minor, 751);
  // Three decimals turn 1.2345 into 1,234.5 minor units, which rounds to 1,235.
  money.currency = "KWD";
  EXPECT_EQ(apply_test_amount(*tip, 1.2345), std::nullopt);
  EXPECT_EQ(money.minor, 1235);
}

TEST(TestAmount, RefusesOutOfRangeAndKindsWithoutAnAmount) {
  auto raid = make_test_event("raid", Platform::Twitch, 1);
  ASSERT_TRUE(raid);
  // The list holds zero itself, a negative, the first whole number past the limit, and the two
  // values that aren't finite.
  for (double bad : {0.0, -3.0, 1e9 + 1, std::nan(""), static_cast<double>(INFINITY)}) {
    EXPECT_EQ(apply_test_amount(*raid, bad), TestAmountProblem::OutOfRange) << bad;
  }
  auto follow = make_test_event("follow", Platform::Twitch, 1);
  ASSERT_TRUE(follow);
  EXPECT_EQ(apply_test_amount(*follow, 5), TestAmountProblem::NoAmount);
  EXPECT_EQ(apply_test_amount(*follow, 0), TestAmountProblem::OutOfRange) << "the range is checked first";
}

}  // namespace
}  // namespace corvalith::core
