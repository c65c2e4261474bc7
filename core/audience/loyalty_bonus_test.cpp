/*
 * Checks how many points each kind of event earns and whether anyone is credited, by building
 * events by hand and comparing whole LoyaltyBonus values. A default config supplies the amounts.
 */
#include <gtest/gtest.h>

#include "core/audience/loyalty_bonus.hpp"

namespace corvalith::core {
namespace {

Actor viewer(std::string name, std::optional<std::string> id = std::string("1")) {
  Actor a;
  a.display_name = name;
  a.login = name;
  a.id = std::move(id);
  return a;
}

// Leaves origin at its default, which must be Live for the expectations of points to hold.
Event live(EventKind k) {
  Event e;
  e.kind = std::move(k);
  return e;
}

TEST(LoyaltyBonus, PointsByKindAndWhoEarnsThem) {
  const LoyaltyConfig c;  // follow 50, sub 250, tip 100, raid 100
  const Actor ann = viewer("ann");
  EXPECT_EQ(loyalty_event_bonus(c, live(kind::Follow{ann})), (LoyaltyBonus{ann, 50}));
  EXPECT_EQ(loyalty_event_bonus(c, live(kind::GiftBatch{ann, Tier{tier::Tier1{}}, 5})), (LoyaltyBonus{ann, 1'250}));
  EXPECT_EQ(loyalty_event_bonus(c, live(kind::GiftBatch{ann, Tier{tier::Tier1{}}, 100'000})).points, 1'000'000u);
  // The last member is the giver; having one is what brings the bonus to 0.
  kind::Subscription gifted{ann, Tier{tier::Tier1{}}, 1, {}, viewer("gifter")};
  EXPECT_EQ(loyalty_event_bonus(c, live(gifted)), LoyaltyBonus{});
  kind::Tip pending{ann, Money{100, "USD"}, {}, TipProvider::Stripe, "r", TipStatus::Pending};
  EXPECT_EQ(loyalty_event_bonus(c, live(pending)), LoyaltyBonus{});

  Actor anon = ann;
  anon.anonymous = true;
  Actor me = ann;
  me.roles = role::BROADCASTER;
  // An anonymous person, the broadcaster, a known bot name and a missing id each lose the credit
  // but not the points.
  for (const Actor& a : {anon, me, viewer("Nightbot"), viewer("ann", std::nullopt)}) {
    EXPECT_EQ(loyalty_event_bonus(c, live(kind::Follow{a})), (LoyaltyBonus{std::nullopt, 50})) << a.display_name;
  }
  // A replay, like disabled settings, loses the points as well as the person.
  Event replay = live(kind::Follow{ann});
  replay.origin = EventOrigin::Replay;
  EXPECT_EQ(loyalty_event_bonus(c, replay), LoyaltyBonus{});
  LoyaltyConfig off;
  off.enabled = false;
  EXPECT_EQ(loyalty_event_bonus(off, live(kind::Follow{ann})), LoyaltyBonus{});
}

}  // namespace
}  // namespace corvalith::core
