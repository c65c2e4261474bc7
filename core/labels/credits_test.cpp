/*
 * Feeds hand-built events to credit_event and credit_reversal and checks both the returned flag
 * and the roll left behind. The builders make an actor, wrap it in an event kind, and live() puts
 * that into an event. Within one test the checks share a roll, so their order matters: later
 * expectations count on names and amounts added by earlier lines.
 */
#include "core/labels/credits.hpp"

#include <gtest/gtest.h>

namespace corvalith::core {
namespace {

Actor actor(std::string name, std::uint16_t roles = 0, bool anonymous = false) {
  Actor a;
  a.display_name = std::move(name);
  a.roles = roles;
  a.anonymous = anonymous;
  return a;
}

// Leaves origin at the Event default, which these tests rely on being the live one; the replay
// case sets its own origin.
Event live(EventKind kind, Platform p = Platform::Twitch, std::int64_t at = 1000) {
  Event e;
  e.platform = p;
  e.occurred_at = at;
  e.kind = std::move(kind);
  return e;
}

EventKind follow(std::string name, bool anonymous = false) { return EventKind::Follow{actor(std::move(name), 0, anonymous)}; }

EventKind sub(std::string name, std::uint32_t months) {
  EventKind::Subscription s;
  s.actor = actor(std::move(name));
  s.months = months;
  return s;
}

// Status defaults to Captured, the state in which a tip earns credit, so a call names a status
// only when it wants another one or an anonymous tipper.
EventKind tip(std::string name, std::int64_t minor, std::string currency, TipStatus status = TipStatus::Captured,
              bool anonymous = false) {
  EventKind::Tip t;
  t.actor = actor(std::move(name), 0, anonymous);
  t.money = {minor, std::move(currency)};
  t.status = status;
  return t;
}

TEST(Credits, LiveEventsAndStart) {
  CreditsRoll roll;
  // Must run before any live event: the roll's start is still unset here, and the check below
  // shows that a replay does not set it.
  Event replay = live(follow("Ann"));
  replay.origin = EventOrigin::Replay;
  EXPECT_FALSE(credit_event(roll, replay));
  EXPECT_FALSE(roll.started_at);
  // False here means only that no credit was earned. The event still marks the start, so the roll
  // takes 777 from it.
  EXPECT_FALSE(credit_event(roll, live(EventKind::ViewerCount{5}, Platform::Twitch, 777)));
  EXPECT_EQ(roll.started_at, 777);  // set by any live event
  EXPECT_TRUE(credit_event(roll, live(follow("alice"))));
  // Names match without regard to case, but per platform: the same name from Youtube is a second
  // entry, which makes the final size 2.
  EXPECT_FALSE(credit_event(roll, live(follow("Alice"))));
  EXPECT_TRUE(credit_event(roll, live(follow("alice"), Platform::Youtube)));
  EXPECT_FALSE(credit_event(roll, live(follow("x", true))));   // anonymous follows are not credited
  EXPECT_FALSE(credit_event(roll, live(follow("   "))));
  EXPECT_EQ(roll.followers.size(), 2u);
}

TEST(Credits, CapsAndMerging) {
  CreditsRoll roll;
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(credit_event(roll, live(follow("f" + std::to_string(i)))));
  EXPECT_FALSE(credit_event(roll, live(follow("late"))));
  EXPECT_EQ(roll.followers.size(), 200u);
  // Fills the raider list with 200 names of 1 viewer each. A new name is then refused even with 50
  // viewers, while r7 is already listed, so its raid merges to 1 + 50 = 51 and moves it to the
  // front.
  for (int i = 0; i < 200; ++i) credit_event(roll, live(EventKind::Raid{actor("r" + std::to_string(i)), 1}));
  EXPECT_FALSE(credit_event(roll, live(EventKind::Raid{actor("new"), 50})));
  EXPECT_TRUE(credit_event(roll, live(EventKind::Raid{actor("r7"), 50})));
  EXPECT_EQ(roll.raiders.front().name, "r7");
  EXPECT_EQ(roll.raiders.front().viewers, 51u);
}

TEST(Credits, ModsSubsGiftsAndTips) {
  CreditsRoll roll;
  // The broadcaster is not thanked as a moderator, even with the moderator bit set as well.
  EXPECT_FALSE(credit_event(roll, live(EventKind::ChatMessage{actor("Boss", role::MODERATOR | role::BROADCASTER)})));
  EXPECT_FALSE(credit_event(roll, live(EventKind::ChatMessage{actor("Vee", role::VIP)})));
  EXPECT_TRUE(credit_event(roll, live(EventKind::ChatMessage{actor("Mo", role::MODERATOR)})));
  EXPECT_FALSE(credit_event(roll, live(EventKind::ChatMessage{actor("mo", role::MODERATOR)})));

  EXPECT_TRUE(credit_event(roll, live(sub("Sam", 0))));
  // A subscription reported with 0 months is listed as 1.
  EXPECT_EQ(roll.subs[0].months, 1u);
  EXPECT_TRUE(credit_event(roll, live(sub("Sam", 3))));
  // Months only grow: 2 after 3 is refused and the 3 stays.
  EXPECT_FALSE(credit_event(roll, live(sub("Sam", 2))));
  EXPECT_EQ(roll.subs[0].months, 3u);
  // A gifted subscription does not credit its receiver; the gifter earns credit through the batch
  // instead.
  EventKind::Subscription gifted = std::get<EventKind::Subscription>(sub("Gia", 1));
  gifted.gifted_by = actor("Giver");
  EXPECT_FALSE(credit_event(roll, live(gifted)));

  EventKind::GiftBatch batch;
  // Unlike an anonymous follow, an anonymous gift is credited, under a fixed name in place of the
  // empty one.
  batch.gifter = actor("", 0, true);
  batch.count = 5;
  EXPECT_TRUE(credit_event(roll, live(batch)));
  EXPECT_EQ(roll.gifters[0].name, "Anonymous");
  batch.count = 0;
  EXPECT_FALSE(credit_event(roll, live(batch)));

  // A pending tip earns nothing, so Pat enters the list only with the captured tip that follows.
  EXPECT_FALSE(credit_event(roll, live(tip("Pat", 900, "USD", TipStatus::Pending))));
  EXPECT_TRUE(credit_event(roll, live(tip("Pat", 500, "USD"))));
  EXPECT_TRUE(credit_event(roll, live(tip("Ira", 40000, "INR"))));
  EXPECT_TRUE(credit_event(roll, live(tip("x", 100, "USD", TipStatus::Captured, true))));
  // Largest amount first, compared as plain minor units: 40,000, then 500, then the anonymous 100.
  ASSERT_EQ(roll.tippers.size(), 3u);
  EXPECT_EQ(roll.tippers[0].name, "Ira");  // 40,000 > 500, no conversion
  EXPECT_EQ(roll.tippers[2].name, "Anonymous");

  EventKind::PlatformGift kicks;
  kicks.actor = actor("Kay");
  kicks.value = {{ValueUnit::Kind::Kicks, ""}, 30};
  EXPECT_TRUE(credit_event(roll, live(kicks)));
  EventKind::PlatformGift other = kicks;
  other.actor = actor("Oz");
  other.value = {{ValueUnit::Kind::Other, "roses"}, 3};
  EXPECT_TRUE(credit_event(roll, live(other)));  // listed with nothing to add
  EXPECT_TRUE(find_if(roll.tippers.begin(), roll.tippers.end(), [](auto& t) { return t.name == "Oz"; }) !=
              roll.tippers.end());
}

TEST(Credits, Reversals) {
  CreditsRoll roll;
  credit_event(roll, live(tip("Pat", 500, "USD")));
  // Both refused reversals, one for the currency and one for the platform, must leave Pat's 500 in
  // place for the next call to find.
  EXPECT_FALSE(credit_reversal(roll, Platform::Twitch, actor("Pat"), {100, "EUR"}));
  EXPECT_FALSE(credit_reversal(roll, Platform::Kick, actor("Pat"), {100, "USD"}));
  // Taking 700 from 500 leaves no negative amount: the entry goes, and a tipper with nothing left
  // is dropped from the list.
  EXPECT_TRUE(credit_reversal(roll, Platform::Twitch, actor("pat"), {700, "USD"}));
  EXPECT_TRUE(roll.tippers.empty());

  EventKind::PlatformGift bits;
  bits.actor = actor("Bee");
  bits.value = {{ValueUnit::Kind::Bits, ""}, 300};
  credit_event(roll, live(bits));
  // Joins the entry made by the bits, so one tipper holds both 300 bits and 200 in USD. The refund
  // then empties the money only.
  credit_event(roll, live(tip("Bee", 200, "USD")));
  EXPECT_TRUE(credit_reversal(roll, Platform::Twitch, actor("Bee"), {200, "USD"}));
  ASSERT_EQ(roll.tippers.size(), 1u);  // still has bits
  EXPECT_TRUE(roll.tippers[0].amounts.empty());
}

}  // namespace
}  // namespace corvalith::core
