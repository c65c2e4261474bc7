/*
 * Feeds hand-built events into the window tally and the latest values, and checks the state after
 * each group of steps. The helpers build live events, named actors and tips, so a test spells out
 * only what matters to it. Within a test the state carries over from one step to the next, so
 * expected counts include what earlier steps added, and moving a step changes the later numbers.
 * The contributor keys are tested first, because later tests look supporters up by them.
 */
#include "core/labels/label_stats.hpp"

#include <gtest/gtest.h>

#include "core/model/contributor_key.hpp"

namespace corvalith::core {
namespace {

// Sets only platform, kind and source id; the tests rely on a default Event having an origin that
// counts as live.
Event live(EventKind k, std::optional<std::string> source = std::nullopt, Platform p = Platform::Twitch) {
  Event e;
  e.platform = p;
  e.kind = std::move(k);
  e.source_id = std::move(source);
  return e;
}

Actor person(std::string name, std::optional<std::string> id = std::nullopt) {
  Actor a = actor_with_name(Platform::Twitch, name);
  a.id = std::move(id);
  return a;
}

// The event's platform is Tips although person() builds a Twitch actor. The key follows the
// event's platform, hence "tips:u1" below and not "twitch:u1".
Event tip(Actor a, std::int64_t minor, std::string currency, std::string source,
          TipStatus status = TipStatus::Captured) {
  return live(kind::Tip{std::move(a), Money{minor, std::move(currency)}, std::nullopt, TipProvider::Razorpay, "r", status},
              std::move(source), Platform::Tips);
}

Event reversal(std::string of) { return live(kind::Reversal{std::move(of), ReversalReason::Refund}, "rev-" + of); }

// An id wins over the name. Without one, or with an empty one, the key holds the lower-cased name
// after "name:", and the lower-casing covers letters beyond ASCII, as "ÄBC" shows.
TEST(ContributorKey, ByIdElseByName) {
  EXPECT_EQ(contributor_key(Platform::Twitch, "12345", "Name"), "twitch:12345");
  EXPECT_EQ(contributor_key(Platform::Twitch, std::nullopt, "ÄBC"), "twitch:name:äbc");
  EXPECT_EQ(contributor_key(Platform::Corvalith, "", "X"), "corvalith:name:x");
}

TEST(LabelStats, SubscriptionsGiftsAndBits) {
  LabelStats s;
  tally_event_into_stats(s, live(kind::GiftBatch{person("Gifter", "g1"), Tier{tier::Tier1{}}, 5}));
  // These five are the single gifts of the batch above. The total stays at 5 instead of 10, and
  // the recipient gets no supporter entry.
  for (int k = 0; k < 5; ++k)
    tally_event_into_stats(s, live(kind::Subscription{person("R"), Tier{tier::Tier1{}}, 1, std::nullopt, person("Gifter", "g1")}));
  EXPECT_EQ(s.subs, 5u);
  EXPECT_EQ(s.supporters.at("twitch:g1").subs, 5u);
  EXPECT_EQ(s.supporters.size(), 1u);

  // An anonymous purchase raises the total to 6 but adds no supporter.
  Actor anon = anonymous_actor(Platform::Twitch);
  tally_event_into_stats(s, live(kind::Subscription{anon, Tier{tier::Tier1{}}, 1, std::nullopt, std::nullopt}));
  EXPECT_EQ(s.subs, 6u);
  EXPECT_EQ(s.supporters.size(), 1u);

  // The unit decides, not the kind of event: 9 Kicks leave the bits at 0.
  tally_event_into_stats(s, live(kind::PlatformGift{person("K"), PlatformValue{ValueUnit{ValueUnit::Kind::Kicks, ""}, 9}, std::nullopt}));
  EXPECT_EQ(s.bits, 0u);
  tally_event_into_stats(s, live(kind::PlatformGift{person("B"), PlatformValue{ValueUnit{ValueUnit::Kind::Bits, ""}, UINT64_MAX}, std::nullopt}));
  // Ten more on top of UINT64_MAX would wrap to 9 without the saturation, both in the total and in
  // the supporter's share.
  tally_event_into_stats(s, live(kind::PlatformGift{person("B"), PlatformValue{ValueUnit{ValueUnit::Kind::Bits, ""}, 10}, std::nullopt}));
  EXPECT_EQ(s.bits, UINT64_MAX) << "saturates";
  EXPECT_EQ(s.supporters.at("twitch:name:b").bits, UINT64_MAX);

  tally_event_into_stats(s, live(kind::Raid{person("Raider"), 40}));
  tally_event_into_stats(s, live(kind::Follow{person("F")}));
  EXPECT_EQ(s.raids, 1u);
  EXPECT_EQ(s.raid_viewers, 40u);
  EXPECT_EQ(s.follows, 1u);
  EXPECT_EQ(s.supporters.at("twitch:name:raider").raids, 1u);

  // The same follow, sent as a replay and then as a test, must leave the count at 1.
  Event replay = live(kind::Follow{person("F")});
  replay.origin = EventOrigin::Replay;
  tally_event_into_stats(s, replay);
  replay.origin = EventOrigin::Test;
  tally_event_into_stats(s, replay);
  EXPECT_EQ(s.follows, 1u);
}

TEST(LabelStats, TipsAndReversals) {
  LabelStats s;
  const Actor anon = anonymous_actor(Platform::Tips);
  // Three hidden tips get the keys "anon:0" to "anon:2", as the number is taken before the counter
  // goes up.
  for (int k = 0; k < 3; ++k) tally_event_into_stats(s, tip(anon, 100, "USD", "a" + std::to_string(k)));
  EXPECT_EQ(s.anonymous_tips, 3u);
  EXPECT_EQ(s.tips[2].key, "anon:2");
  EXPECT_EQ(s.tips[2].name, "Anonymous");
  EXPECT_TRUE(s.supporters.empty());

  const Actor ann = person("Ann", "u1");
  tally_event_into_stats(s, tip(ann, 50000, "INR", "t1"));
  tally_event_into_stats(s, tip(ann, 500, "USD", "t2"));
  tally_event_into_stats(s, tip(ann, 300, "USD", "t3"));
  // None of the next three counts: one is refunded, one is pending and one has the amount 0. Ann's
  // USD total stays 500 + 300 = 800, and the list holds 3 anonymous tips and 3 of hers.
  tally_event_into_stats(s, tip(ann, 999, "USD", "t4", TipStatus::Refunded));
  tally_event_into_stats(s, tip(ann, 999, "USD", "t5", TipStatus::Pending));
  tally_event_into_stats(s, tip(ann, 0, "USD", "t6"));
  const auto& money = s.supporters.at("tips:u1").money;
  EXPECT_EQ(money, (CurrencyTotals{{"INR", 50000}, {"USD", 800}}));
  EXPECT_EQ(s.tips.size(), 6u);

  // t1 was all of Ann's INR, so that currency disappears; t2 is only part of her USD, so 800 - 500
  // = 300 remains. The list shrinks from 6 to 4.
  tally_event_into_stats(s, reversal("t1"));
  EXPECT_EQ(s.supporters.at("tips:u1").money, (CurrencyTotals{{"USD", 800}}));
  tally_event_into_stats(s, reversal("t2"));
  EXPECT_EQ(s.supporters.at("tips:u1").money, (CurrencyTotals{{"USD", 300}}));
  EXPECT_EQ(s.tips.size(), 4u);

  // A refund that arrives first keeps its tip out.
  tally_event_into_stats(s, reversal("late"));
  // EUR would be a second currency beside USD, so a size of 1 proves that the tip was turned away.
  tally_event_into_stats(s, tip(ann, 700, "EUR", "late"));
  EXPECT_EQ(s.supporters.at("tips:u1").money.size(), 1u);

  // Paid messages count like tips.
  tally_event_into_stats(s, live(kind::PaidMessage{person("P"), Money{100, "JPY"}, std::nullopt, std::nullopt}, "p1", Platform::Youtube));
  EXPECT_EQ(s.supporters.at("youtube:name:p").money, (CurrencyTotals{{"JPY", 100}}));
}

TEST(LabelStats, LatestValues) {
  LatestValues l;
  track_latest_event(l, live(kind::Follow{person("F")}));
  track_latest_event(l, live(kind::Raid{anonymous_actor(Platform::Kick), 7}));
  track_latest_event(l, live(kind::GiftBatch{person("G"), Tier{tier::Prime{}}, 3}));
  track_latest_event(l, live(kind::Subscription{person("S"), Tier{tier::Tier1{}}, 1, std::nullopt, person("G")}));
  EXPECT_EQ(l.latest_follower, "F");
  EXPECT_EQ(l.latest_raid, (LatestRaid{"Anonymous", 7})) << "non-tip kinds keep the actor's own name";
  EXPECT_EQ(l.latest_gifter, (LatestGift{"G", 3}));
  EXPECT_FALSE(l.latest_sub) << "a gifted subscription is the batch's";

  // Tips T0 to T32 are one more than the list keeps, so T0 drops out and T1 is at the front. T32
  // is the newest, and its reversal brings back T31 with 100 + 31 = 131.
  for (int k = 0; k < 33; ++k) track_latest_event(l, tip(person("T" + std::to_string(k)), 100 + k, "USD", "s" + std::to_string(k)));
  EXPECT_EQ(l.recent_tips.size(), 32u);
  EXPECT_EQ(l.recent_tips.front().name, "T1");
  track_latest_event(l, reversal("s32"));
  EXPECT_EQ(l.latest_tip, (LatestTip{"T31", "USD", 131}));
  track_latest_event(l, tip(anonymous_actor(Platform::Tips), 5, "EUR", "x"));
  EXPECT_EQ(l.latest_tip->name, "Anonymous");
  // Uses the id reversed above once more; the anonymous tip must stay the latest.
  track_latest_event(l, tip(person("Again"), 5, "EUR", "s32"));
  EXPECT_EQ(l.latest_tip->name, "Anonymous") << "a reversed id stays out";

  // With the only tip reversed there is nothing to fall back on, so the value becomes empty.
  LatestValues one;
  track_latest_event(one, tip(person("Only"), 5, "EUR", "o"));
  track_latest_event(one, reversal("o"));
  EXPECT_FALSE(one.latest_tip);
}

}  // namespace
}  // namespace corvalith::core
