/*
 * Runs the supporter summary, the credits, the credited names and the recap values on small
 * hand-built event lists. Actors from named() go into event kinds, and ev() wraps each kind in an
 * event that is live and on Twitch unless told otherwise. Reversals find their target by the
 * source id given to ev(), so the refund cases set the same id on both events.
 */
#include <gtest/gtest.h>

#include "core/labels/supporters.hpp"

namespace corvalith::core {
namespace {

Actor named(std::string name, bool anonymous = false) {
  Actor a;
  a.display_name = std::move(name);
  a.anonymous = anonymous;
  return a;
}

// The defaults make an event that counts. Passing EventOrigin::Replay is how a test gets one that
// must be left out, and the source id is only needed where a reversal refers to the event.
Event ev(EventKind k, Platform p = Platform::Twitch, std::optional<std::string> source = std::nullopt,
         EventOrigin origin = EventOrigin::Live) {
  Event e;
  e.kind = std::move(k);
  e.platform = p;
  e.source_id = std::move(source);
  e.origin = origin;
  return e;
}

// Captured is the default because such tips count towards the totals; the Pending one in the
// summary test must not.
kind::Tip tip(Actor a, std::int64_t minor, TipStatus s = TipStatus::Captured) {
  return kind::Tip{std::move(a), Money{minor, "USD"}, {}, TipProvider::Stripe, "r", s};
}

TEST(Supporters, Summary) {
  std::vector<Event> events = {
      ev(kind::Follow{named("Ann")}), ev(kind::Follow{named("Ann")}), ev(kind::Follow{named("Ann")}, Platform::Kick),
      ev(kind::Subscription{named("ann"), Tier{tier::Tier1{}}, 3, {}, {}}),
      ev(kind::Subscription{named("ann"), Tier{tier::Tier1{}}, 12, {}, {}}),
      ev(kind::Subscription{named("ann"), Tier{tier::Tier1{}}, 2, {}, {}}),
      ev(kind::Subscription{named("Gifted"), Tier{tier::Tier1{}}, 1, {}, named("Santa")}),
      ev(kind::GiftBatch{named("Santa"), Tier{tier::Tier1{}}, 5}),
      ev(tip(named("Hidden", true), 100)), ev(kind::PaidMessage{named("Other", true), Money{50, "USD"}, {}, {}}),
      ev(tip(named("Pending"), 999, TipStatus::Pending)), ev(tip(named("Refunded"), 999), Platform::Twitch, "t1"),
      ev(kind::Reversal{"t1", ReversalReason::Refund}), ev(tip(named("Kept"), 10), Platform::Twitch, "t2"),
      ev(kind::PlatformGift{named("Cheer"), PlatformValue{ValueUnit{}, 300}, {}}),
      ev(kind::PlatformGift{named("Kicks"), PlatformValue{ValueUnit{ValueUnit::Kind::Kicks, {}}, 300}, {}}),
      ev(kind::Raid{named("Cap"), 10}), ev(kind::Raid{named("Cap"), 20}),
      ev(kind::Follow{named("Replayed")}, Platform::Twitch, std::nullopt, EventOrigin::Replay)};
  const SupporterSummary s = collect_supporters(events, 1, 2, std::nullopt);
  // The second Twitch follow by Ann is dropped as a repeat, while the Kick one stays because the
  // platform is part of the identity. The replayed follow is missing.
  EXPECT_EQ(s.followers, (std::vector<SupporterFollower>{{"Ann", Platform::Twitch}, {"Ann", Platform::Kick}}));
  // Three subscriptions by ann merge into the highest month count, 12, not the last one seen.
  // Santa has 5 gifts from the batch; the separate gifted subscription adds neither a sixth nor an
  // entry for its receiver.
  EXPECT_EQ(s.subscribers, (std::vector<SupporterSub>{{"ann", Platform::Twitch, 12, 0}, {"Santa", Platform::Twitch, 0, 5}}));
  ASSERT_EQ(s.supporters.size(), 3u);
  // Both hidden givers share one entry: a 100 tip and a 50 paid message make 150.
  EXPECT_EQ(s.supporters[0], (SupporterMoney{"Anonymous", Platform::Twitch, {{"USD", 150}}, 0}));
  EXPECT_EQ(s.supporters[1].name, "Kept");
  EXPECT_EQ(s.supporters[2], (SupporterMoney{"Cheer", Platform::Twitch, {}, 300}));
  EXPECT_EQ(s.raiders.size(), 2u);
  // 150 from the hidden givers plus 10 from Kept. The pending and the refunded 999 are both
  // absent.
  EXPECT_EQ(s.money, (CurrencyTotals{{"USD", 160}}));
  // Eight subscriptions are three ungifted ones and five batch gifts. Only the Cheer gift reaches
  // the bits, as the 300 Kicks are another unit.
  EXPECT_EQ(s.counters, (SupporterCounters{2, 8, 300}));
  // Ann the follower and ann the subscriber are one name here, so repeats are found without regard
  // to case, and the subscriber's spelling is the one kept.
  EXPECT_EQ(s.names, (std::vector<std::string>{"ann", "Santa", "Kept", "Cheer", "Cap"}));
  EXPECT_EQ(s.started_at, 1);

  // Saved totals replace the money and counters outright rather than being added; the lists still
  // come from the events.
  const SavedPeriodStats saved{{{"EUR", 5}}, {9, 9, 9}};
  const SupporterSummary with_saved = collect_supporters(events, 1, 2, saved);
  EXPECT_EQ(with_saved.money, saved.money);
  EXPECT_EQ(with_saved.counters, saved.counters);
  EXPECT_EQ(with_saved.followers, s.followers);

  std::vector<Event> many;
  for (int i = 0; i < 250; ++i) many.push_back(ev(kind::Follow{named("f" + std::to_string(i))}));
  const SupporterSummary big = collect_supporters(many, 0, 0, std::nullopt);
  // The list stops at kSupporterListCap, but the counter goes on to the full 250.
  EXPECT_EQ(big.followers.size(), 200u);
  EXPECT_EQ(big.counters.new_followers, 250u);
  EXPECT_EQ(big.names.size(), 200u);
}

TEST(Supporters, CreditsAndNames) {
  std::vector<Event> events = {ev(kind::Follow{named("Early")}), ev(kind::Follow{named("Refund")}, Platform::Twitch, "x"),
                               ev(kind::Reversal{"x", ReversalReason::Refund}), ev(kind::Follow{named("Late")})};
  events[0].occurred_at = 5;
  events[1].occurred_at = 20;
  events[3].occurred_at = 30;
  const CreditsRoll all = build_credits(events, std::nullopt);
  EXPECT_EQ(all.started_at, 5);
  EXPECT_EQ(all.followers.size(), 2u);
  const CreditsRoll since = build_credits(events, 10);
  // With a start given, the roll begins at that instant, 10, and not at the first event after it.
  // Early lies before it and Refund is reversed, which leaves Late.
  EXPECT_EQ(since.started_at, 10);
  EXPECT_EQ(since.followers.size(), 1u);

  EXPECT_EQ(credit_name(named("  Ann "), false), "Ann");
  // A blank name gives no credit even where hidden givers may be listed; only the anonymous flag
  // yields "Anonymous".
  EXPECT_EQ(credit_name(named("   "), true), std::nullopt);
  EXPECT_EQ(credit_name(named("x", true), true), "Anonymous");
  EXPECT_EQ(credit_name(named("x", true), false), std::nullopt);
}

TEST(Supporters, ThanksValues) {
  EXPECT_EQ(thanks_vars({}, 0, 0, 0).at("thanks"), "everyone who stopped by");
  const std::vector<std::string> three = {"Ann", "Bo", "Cy"};
  EXPECT_EQ(thanks_vars(three, 0, 0, 0).at("thanks"), "Ann, Bo and Cy");
  std::vector<std::string> nine;
  for (int i = 1; i <= 9; ++i) nine.push_back("n" + std::to_string(i));
  // Eight names are spelled out and the ninth becomes a count.
  EXPECT_EQ(thanks_vars(nine, 0, 0, 0).at("thanks"), "n1, n2, n3, n4, n5, n6, n7, n8 and 1 more");
  const auto v = thanks_vars(three, 4, 2, 90 * 60'000);
  EXPECT_EQ(v.at("follows"), "4");
  EXPECT_EQ(v.at("subs"), "2");
  EXPECT_EQ(v.at("duration"), "1 hour, 30 minutes");
  EXPECT_EQ(session_stats_from_events({}).follows, 0u);
}

}  // namespace
}  // namespace corvalith::core
