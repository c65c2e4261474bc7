/*
 * Runs events through tally_stream_credits on a test engine and checks what comes out, either as a
 * SessionStats snapshot or as a copy of the stream's run. This covers the whole path from event to
 * settings to summary, where the session label tests call the label code directly. State that the
 * tally doesn't set, such as the start time and viewer counts, is written into the settings by the
 * test itself.
 */
#include "engine/events/session_stats.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "engine/events/stream_tally.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::engine {
namespace {

class SessionStatsTest : public testing::EngineTest {
 protected:
  // Puts the kind on a platform and tallies it as a live event would be, including the credits
  // publish when the roll changes.
  void tally(core::Platform platform, core::EventKind kind) {
    core::Event e;
    e.platform = platform;
    e.kind = std::move(kind);
    tally_stream_credits(*engine_, e);
  }
};

TEST_F(SessionStatsTest, BeforeAnyStreamEverythingIsEmpty) {
  const SessionStats s = session_stats_snapshot(*engine_);
  EXPECT_EQ(s.started_at, std::nullopt);
  EXPECT_EQ(s.follows + s.subs + s.messages, 0u);
  EXPECT_EQ(s.bits + s.peak_viewers, 0u);
  EXPECT_TRUE(s.tips.empty());
  EXPECT_TRUE(s.viewers.empty());
}

// Gifted subscriptions count once, through their batch; bits only in bits;
// chat lines add up over the platforms.
TEST_F(SessionStatsTest, CountsWhatEachEventAddsToTheSession) {
  using P = core::Platform;
  using k = core::EventKind;
  // The peak of 20 is more than the 12 + 3 viewers now present, so the snapshot must copy the
  // stored peak and not work it out from the current counts.
  engine_->settings().update([](SettingsState& s) {
    s.stream.in_progress = true;
    s.stream.started_at = 1'700'000'000'000;
    s.viewers = {{P::Twitch, 12}, {P::Kick, 3}};
    s.peak_viewers = 20;
  });
  core::Actor someone{};
  tally(P::Twitch, k::Follow{someone});
  tally(P::Kick, k::Follow{someone});
  tally(P::Twitch, k::Subscription{someone, {}, 1, std::nullopt, std::nullopt});
  // Has a gifter as its last field, so it adds nothing: the expected 6 is the single subscription
  // above plus the batch of 5 below.
  tally(P::Twitch, k::Subscription{someone, {}, 1, std::nullopt, someone});
  tally(P::Twitch, k::GiftBatch{someone, {}, 5});
  tally(P::Twitch, k::PlatformGift{someone, {{core::ValueUnit::Kind::Bits, ""}, 300}, std::nullopt});
  // Kicks are a different unit and must leave the bits at 300.
  tally(P::Kick, k::PlatformGift{someone, {{core::ValueUnit::Kind::Kicks, ""}, 9}, std::nullopt});
  for (int i = 0; i < 3; ++i) tally(P::Twitch, k::ChatMessage{someone, {}, std::nullopt, false});
  tally(P::Youtube, k::ChatMessage{someone, {}, std::nullopt, false});
  // Goes to the money totals only; the messages stay at 3 + 1 = 4 chat lines.
  tally(P::Youtube, k::PaidMessage{someone, core::Money{250, "USD"}, std::nullopt, std::nullopt});

  const SessionStats s = session_stats_snapshot(*engine_);
  EXPECT_EQ(s.started_at, 1'700'000'000'000);
  EXPECT_EQ(s.follows, 2u);
  EXPECT_EQ(s.subs, 6u);
  EXPECT_EQ(s.bits, 300u);
  EXPECT_EQ(s.messages, 4u);
  EXPECT_EQ(s.peak_viewers, 20u);
  EXPECT_EQ(s.tips, (std::vector<std::pair<std::string, std::int64_t>>{{"USD", 250}}));
  // The snapshot turns platforms into their names, and the map sorts by that text, so "kick" comes
  // before "twitch".
  EXPECT_EQ(s.viewers, (std::map<std::string, std::uint64_t>{{"kick", 3}, {"twitch", 12}}));
}

// The latest follower, subscriber (or gifter) and tip follow each event; the
// top tip is the first one until a larger one comes in the same currency.
TEST_F(SessionStatsTest, KeepsTheLatestSupportersAndTheTopTip) {
  using P = core::Platform;
  using k = core::EventKind;
  const auto named = [](std::string name) {
    core::Actor a{};
    a.display_name = std::move(name);
    return a;
  };
  // Has a real display name as well as the anonymous flag, to show that the flag wins.
  core::Actor hidden = named("Secret");
  hidden.anonymous = true;
  const auto tip = [](core::Actor from, core::Money money, core::TipStatus status = core::TipStatus::Captured) {
    k::Tip t;
    t.actor = std::move(from);
    t.money = std::move(money);
    t.status = status;
    return t;
  };
  tally(P::Twitch, k::Follow{named(" ana ")});
  tally(P::Twitch, k::Subscription{named("bo"), {}, 1, std::nullopt, std::nullopt});
  // Neither this receiver nor the gifter may become the latest subscriber here; "bo" has to stay.
  tally(P::Twitch, k::Subscription{named("gifted"), {}, 1, std::nullopt, named("someone")});
  tally(P::Tips, tip(named("cy"), core::Money{300, "USD"}));
  // A larger number than 300 but in another currency: it becomes the latest tip and leaves the top
  // one.
  tally(P::Tips, tip(named("dee"), core::Money{500, "EUR"}));
  // Pending, so despite its size it becomes neither the latest nor the top tip.
  tally(P::Tips, tip(named("pending"), core::Money{9000, "USD"}, core::TipStatus::Pending));
  // The lambda returns the run by value, so this copy doesn't follow later events and has to be
  // read again after them.
  auto run = engine_->settings().read([](const SettingsState& s) { return s.stream; });
  EXPECT_EQ(run.latest_follower, "ana");
  EXPECT_EQ(run.latest_sub, "bo");
  EXPECT_EQ(run.latest_tip, (std::pair{std::string("dee"), core::Money{500, "EUR"}}));
  EXPECT_EQ(run.top_tip, (std::pair{std::string("cy"), core::Money{300, "USD"}}));

  tally(P::Twitch, k::GiftBatch{named("eve"), {}, 3});
  // One minor unit above the 300 USD on top, the smallest step that takes its place. It is then
  // both the latest and the top tip.
  tally(P::Youtube, k::PaidMessage{hidden, core::Money{301, "USD"}, std::nullopt, std::nullopt});
  run = engine_->settings().read([](const SettingsState& s) { return s.stream; });
  EXPECT_EQ(run.latest_sub, "eve");
  EXPECT_EQ(run.latest_tip, (std::pair{std::string("Anonymous"), core::Money{301, "USD"}}));
  EXPECT_EQ(run.top_tip, run.latest_tip);
}

TEST_F(SessionStatsTest, CountersStopAtTheirLargestValue) {
  // Both start one below their limit, so adding 10 overflows each. Subscriptions are 32-bit and
  // bits 64-bit, which tests the stop at both widths.
  engine_->settings().update([](SettingsState& s) {
    s.stream.subs = std::numeric_limits<std::uint32_t>::max() - 1;
    s.stream.bits = std::numeric_limits<std::uint64_t>::max() - 1;
  });
  core::Actor someone{};
  tally(core::Platform::Twitch, core::EventKind::GiftBatch{someone, {}, 10});
  tally(core::Platform::Twitch,
        core::EventKind::PlatformGift{someone, {{core::ValueUnit::Kind::Bits, ""}, 10}, std::nullopt});
  const SessionStats s = session_stats_snapshot(*engine_);
  EXPECT_EQ(s.subs, std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(s.bits, std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace corvalith::engine
