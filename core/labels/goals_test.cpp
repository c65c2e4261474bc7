/*
 * Checks building a goal from its typed form, converting amounts in both directions, and the JSON
 * text of both forms. Rejections are compared by the sentence from to_text, so changing a message
 * there means changing it here too.
 */
#include "core/labels/goals.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

// The defaults are a valid id and title, so a case fails only through the kind, target, currency
// or title it passes in.
GoalView view(GoalKind kind, double target, std::optional<std::string> currency, std::string title = "Road to 100") {
  GoalView v;
  v.id = "g1";
  v.title = std::move(title);
  v.kind = kind;
  v.target = target;
  v.currency = std::move(currency);
  return v;
}

TEST(Goals, FromView) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::string kCurrency = "A tips goal needs a currency, like INR or USD.";
  const std::string kZero = "The target must be more than zero.";
  struct Case {
    GoalView v;
    // One string covers both outcomes, which lets the loop compare successes and failures in the
    // same way.
    std::string want;  // the error, or the stored target in decimal
  };
  // Several cases pin the order of the checks or the rounding. A zero target with a malformed
  // currency reports the currency. The title limit is met at 80 and broken at 81. The scale
  // follows the currency: 1000 JPY stays 1000, while 2 KWD becomes 2000. A target of 1e16 is
  // positive and whole, so only the size limit stops it.
  const Case cases[] = {
      {view(GoalKind::Tips, 5, " usd "), "500"},
      {view(GoalKind::Tips, 5, "US"), kCurrency},
      {view(GoalKind::Tips, 0, "U5D"), kCurrency},  // before the target is looked at
      {view(GoalKind::Tips, 5, std::nullopt), kCurrency},
      {view(GoalKind::Tips, 5, "  "), kCurrency},
      {view(GoalKind::Follows, 0, std::nullopt), kZero},
      {view(GoalKind::Follows, -5, std::nullopt), kZero},
      {view(GoalKind::Follows, std::nan(""), std::nullopt), kZero},
      {view(GoalKind::Follows, inf, std::nullopt), kZero},
      {view(GoalKind::Follows, 10.5, std::nullopt), "The target must be a whole number."},
      {view(GoalKind::Subs, 10, "EUR"), "Only tips goals have a currency."},
      {view(GoalKind::Subs, 10, ""), "Only tips goals have a currency."},
      {view(GoalKind::Custom, 7, std::nullopt, std::string(80, 't')), "7"},
      {view(GoalKind::Custom, 7, std::nullopt, std::string(81, 't')), "A goal needs a title of up to 80 characters."},
      {view(GoalKind::Custom, 7, std::nullopt, "   "), "A goal needs a title of up to 80 characters."},
      {view(GoalKind::Tips, 0.125, "USD"), "13"},
      {view(GoalKind::Tips, 0.004, "USD"), "The target is smaller than the currency's smallest unit."},
      {view(GoalKind::Tips, 1000, "JPY"), "1000"},
      {view(GoalKind::Tips, 2, "KWD"), "2000"},
      {view(GoalKind::Follows, 1e16, std::nullopt), "That amount is too large."},
  };
  for (const auto& c : cases) {
    auto g = goal_from_view(c.v);
    // The view is printed as JSON on failure, to show which row of the table went wrong.
    EXPECT_EQ(g ? std::to_string(g->target) : std::string(to_text(g.error())), c.want) << json::to_text(c.v);
  }
  // The currency is stored trimmed and in capitals, while the title keeps its outer spaces.
  auto g = goal_from_view(view(GoalKind::Tips, 5, " usd ", "  Road to 100  "));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->currency, "USD");
  EXPECT_EQ(g->title, "  Road to 100  ");
  EXPECT_EQ(g->current, 0);
}

TEST(Goals, ViewsAndNudges) {
  // A tips goal in USD is stored in hundredths, so 1234 and 50 must be shown as 12.34 and 0.5.
  Goal tips{"g", "t", GoalKind::Tips, 1234, 50, "USD", 0, std::nullopt};
  EXPECT_DOUBLE_EQ(goal_to_view(tips).target, 12.34);
  EXPECT_DOUBLE_EQ(goal_to_view(tips).current, 0.5);
  Goal custom{"g", "t", GoalKind::Custom, 7, 0, std::nullopt, 0, std::nullopt};
  EXPECT_DOUBLE_EQ(goal_to_view(custom).target, 7);
  Goal bits{"g", "t", GoalKind::Bits, 100, 0, std::nullopt, 0, std::nullopt};
  EXPECT_EQ(to_text(goal_amount_units(bits, 1.5).error()), "This goal counts whole numbers.");
  // Negative amounts pass, since a nudge may lower progress; for tips they are scaled as well, so
  // -1.5 USD gives -150.
  EXPECT_EQ(goal_amount_units(bits, -3).value(), -3);
  EXPECT_EQ(goal_amount_units(tips, -1.5).value(), -150);
  // Infinity on a tips goal skips the whole-number check and is stopped by the size limit instead.
  EXPECT_EQ(to_text(goal_amount_units(tips, std::numeric_limits<double>::infinity()).error()), "That amount is too large.");
}

TEST(Goals, Forms) {
  Goal tips{"g", "t", GoalKind::Tips, 5000, 0, "USD", 0, std::nullopt};
  // Compares the exact text, so field order and names are part of the check, and an absent end is
  // written as null rather than left out.
  EXPECT_EQ(json::to_text(tips),
            R"({"id":"g","title":"t","kind":"tips","target":5000,"current":0,"currency":"USD","starts_at":0,"ends_at":null})");
  // The view's amounts are doubles, so they carry a decimal point, 50.0 against the stored 5000.
  EXPECT_EQ(json::to_text(goal_to_view(tips)),
            R"({"id":"g","title":"t","kind":"tips","target":50.0,"current":0.0,"currency":"USD","starts_at":0,"ends_at":null})");
}

}  // namespace
}  // namespace corvalith::core
