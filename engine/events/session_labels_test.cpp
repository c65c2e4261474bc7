/*
 * Sends hand-built events through apply_event_to_session_labels into a StreamRun local to each
 * test, then checks label text, the run's fields or the returned answer. The small helpers build
 * an actor, put an event kind on a platform and make a tip. Events within a test build on the ones
 * before them, so their order matters to the expected values.
 */
#include "engine/events/session_labels.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace corvalith::engine {
namespace {

using P = core::Platform;
using k = core::EventKind;

core::Actor named(std::string name) {
  core::Actor a{};
  a.display_name = std::move(name);
  return a;
}

core::Event on(P platform, core::EventKind kind) {
  core::Event e;
  e.platform = platform;
  e.kind = std::move(kind);
  return e;
}

// The amount is in minor units: 300 USD reads as "$3" on a label.
core::Event tip(std::string name, std::int64_t minor, std::string currency, core::TipStatus status) {
  k::Tip t;
  t.actor = named(std::move(name));
  t.money = {minor, std::move(currency)};
  t.status = status;
  return on(P::Tips, std::move(t));
}

TEST(SessionLabels, ATipInAnotherCurrencyNeverTakesTheTopTip) {
  StreamRun run;
  apply_event_to_session_labels(run, tip("Ana", 300, "USD", core::TipStatus::Captured));
  apply_event_to_session_labels(run, tip("Bo", 500, "EUR", core::TipStatus::Captured));
  // The pending and refunded tips are both larger than Ana's 300 USD, so either would take the top
  // place if its status were ignored.
  apply_event_to_session_labels(run, tip("Cy", 900, "USD", core::TipStatus::Pending));
  apply_event_to_session_labels(run, tip("Di", 900, "USD", core::TipStatus::Refunded));
  // A paid message counts as money too: it becomes the latest tip, but 200 is below 300 and leaves
  // the top tip alone.
  apply_event_to_session_labels(run, on(P::Youtube, k::PaidMessage{named("Ed"), {200, "USD"}, {}, {}}));

  EXPECT_EQ(session_label_value(run, "top_tip_session"), "Ana $3");
  EXPECT_EQ(session_label_value(run, "latest_tip"), "Ed $2");
  using Totals = std::vector<std::pair<std::string, std::int64_t>>;
  // USD is 300 + 200, without the two uncaptured 900s. EUR comes second because it was taken
  // second.
  EXPECT_EQ(run.money_totals, (Totals{{"USD", 500}, {"EUR", 500}}));

  apply_event_to_session_labels(run, tip("Fay", 400, "USD", core::TipStatus::Captured));
  EXPECT_EQ(session_label_value(run, "top_tip_session"), "Fay $4") << "larger, same currency";
  // EUR already holds 500, so adding the largest value can't fit and the total must stop at the
  // limit.
  apply_event_to_session_labels(run, tip("Gus", std::numeric_limits<std::int64_t>::max(), "EUR",
                                         core::TipStatus::Captured));
  EXPECT_EQ(run.money_totals[1].second, std::numeric_limits<std::int64_t>::max()) << "stops at the largest sum";
}

// A gifted single subscription is counted by the batch that announced it.
TEST(SessionLabels, SubscriptionsFollowsBitsAndChatLines) {
  StreamRun run;
  // With no events yet, a count reads as zero but a name reads as empty.
  EXPECT_EQ(session_label_value(run, "session_subs"), "0");
  EXPECT_EQ(session_label_value(run, "latest_sub"), "");
  apply_event_to_session_labels(run, on(P::Twitch, k::Subscription{named("Ana"), {}, 1, std::nullopt, std::nullopt}));
  apply_event_to_session_labels(run, on(P::Twitch, k::GiftBatch{named("Bo"), {}, 5}));
  // Cy's subscription names a gifter, so it is skipped: the count stays at 1 + 5 = 6 and the
  // latest name stays Bo, who gave the batch.
  apply_event_to_session_labels(run, on(P::Twitch, k::Subscription{named("Cy"), {}, 1, std::nullopt, named("Bo")}));
  EXPECT_EQ(session_label_value(run, "session_subs"), "6");
  EXPECT_EQ(session_label_value(run, "latest_sub"), "Bo");

  apply_event_to_session_labels(run, on(P::Kick, k::Follow{named("  Di ")}));
  EXPECT_EQ(session_label_value(run, "latest_follower"), "Di");
  EXPECT_EQ(session_label_value(run, "session_follows"), "1");

  // One below the limit, so 300 more bits would wrap round without the stop.
  run.bits = std::numeric_limits<std::uint64_t>::max() - 1;
  apply_event_to_session_labels(run, on(P::Twitch, k::PlatformGift{named("Ed"), {{core::ValueUnit::Kind::Bits, ""}, 300}, std::nullopt}));
  apply_event_to_session_labels(run, on(P::Kick, k::PlatformGift{named("Ed"), {{core::ValueUnit::Kind::Kicks, ""}, 9}, std::nullopt}));
  EXPECT_EQ(run.bits, std::numeric_limits<std::uint64_t>::max());

  apply_event_to_session_labels(run, on(P::Kick, k::ChatMessage{named("Ed"), {}, std::nullopt, false}));
  apply_event_to_session_labels(run, on(P::Kick, k::ChatMessage{named("Ed"), {}, std::nullopt, false}));
  EXPECT_EQ(run.chat_lines, (std::map<P, std::uint32_t>{{P::Kick, 2}}));
  EXPECT_EQ(run.follows, 1u) << "chat counts nothing else";
}

TEST(SessionLabels, TheAnswerIsTheCreditsRolls) {
  StreamRun run;
  EXPECT_TRUE(apply_event_to_session_labels(run, on(P::Twitch, k::Follow{named("Ana")})));
  // The same follower again: the roll doesn't change, so the answer is false, but the follow count
  // still goes to 2.
  EXPECT_FALSE(apply_event_to_session_labels(run, on(P::Twitch, k::Follow{named("Ana")})))
      << "already on the roll, though counted";
  EXPECT_EQ(run.follows, 2u);
}

TEST(SessionLabels, OnlyTheSessionsOwnKeysHaveAValue) {
  StreamRun run;
  // Fields are set directly, since only the reading of keys is under test.
  run.follows = 3;
  run.latest_follower = "Ana";
  struct Case {
    std::string_view key;
    std::string_view want;
  };
  // "Latest_follower" differs from a known key only in its first letter, which shows that case
  // matters.
  constexpr Case kCases[] = {{"session_follows", "3"}, {"latest_follower", "Ana"}, {"monthly_subs", ""},
                             {"session_bits", ""},     {"Latest_follower", ""},    {"", ""}};
  for (const auto& c : kCases) EXPECT_EQ(session_label_value(run, c.key), c.want) << c.key;
}

}  // namespace
}  // namespace corvalith::engine
