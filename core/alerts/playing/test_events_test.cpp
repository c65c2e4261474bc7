/*
 * Checks the sample events in detail for a few kinds, then the pairs of kind and platform that
 * must give none. The tip is asked for on Kick to show that both the event and its actor move to
 * Tips.
 */
#include <gtest/gtest.h>

#include "core/model/money.hpp"
#include "core/alerts/playing/test_events.hpp"

namespace corvalith::core {
namespace {

TEST(TestEvents, Samples) {
  auto tip = make_test_event("tip", Platform::Kick, 77);
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->platform, Platform::Tips);
  EXPECT_EQ(tip->origin, EventOrigin::Test);
  EXPECT_EQ(tip->occurred_at, 77);
  EXPECT_EQ(tip->received_at, 77);
  EXPECT_TRUE(tip->id.empty());
  EXPECT_FALSE(tip->source_id);
  const auto& t = std::get<kind::Tip>(tip->kind);
  EXPECT_EQ(t.actor.platform, Platform::Tips);
  EXPECT_EQ(format_money(t.money), "\u20B9500");

  auto sc = make_test_event("paid_message", Platform::Youtube, 0);
  ASSERT_TRUE(sc);
  EXPECT_EQ(format_money(std::get<kind::PaidMessage>(sc->kind).money), "\u20B9199");
  auto member = make_test_event("subscription", Platform::Youtube, 0);
  ASSERT_TRUE(member);
  const auto& s = std::get<kind::Subscription>(member->kind);
  // The login is the display name in small letters with its space kept.
  EXPECT_EQ(s.actor.login, "meera plays");
  EXPECT_EQ(s.tier, Tier(tier::Level{"lvl1", "Member"}));
  EXPECT_FALSE(s.message);

  struct Missing { std::string_view kind; Platform p; };
  // The rows mix kinds asked on a platform without a sample, a kind written with a capital, and a
  // kind that has no sample at all.
  const Missing kNone[] = {{"paid_message", Platform::Twitch}, {"follow", Platform::Youtube},
                           {"follow", Platform::Facebook}, {"Tip", Platform::Twitch},
                           {"raid", Platform::Corvalith}, {"chat_message", Platform::Twitch}};
  for (const auto& m : kNone) EXPECT_EQ(make_test_event(m.kind, m.p, 0), std::nullopt) << m.kind;
  EXPECT_EQ(std::get<kind::PlatformGift>(make_test_event("platform_gift", Platform::Kick, 0)->kind).value.amount, 100u);
}

}  // namespace
}  // namespace corvalith::core
