/*
 * Runs the thank-you step on a test engine with a real event store, a fixed clock and chats that
 * only record what they are sent. A test writes events at chosen times, connects platforms, then
 * checks the returned row and sometimes what the chats received. The template, the figures and the
 * posting are therefore tested together, through the one public call.
 */
#include "show/sequence/thank_you_step.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "connector/testing/idle_connector.hpp"
#include "engine/accounts/connectors.hpp"
#include "engine/handoffs/handoffs.hpp"
#include "engine/handoffs/platform_actions.hpp"
#include "engine/testing/manual_clock.hpp"
#include "core/show/show_config.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/tables/events/events.hpp"

namespace corvalith::show {
namespace {

using core::Platform;
using core::ShowStep;

constexpr std::int64_t kNow = 1'700'000'000'000;
// In milliseconds, like kNow, so event times can be written as hours before now.
constexpr std::int64_t kHour = 3'600'000;

// Chats that take every part, except those told to refuse with a reason.
struct Chats final : engine::PlatformActions {
  bool spawn_platform_action(engine::EngineRef, Platform, engine::PlatformCall, std::string) override { return false; }
  bool connected(Platform) const override { return true; }
  async::Task<std::optional<std::string>> send_chat_part(engine::EngineRef, Platform p, std::string text,
                                                         std::optional<std::string>) override {
    // The step runs on the runtime's executor while the test reads and changes these members from
    // its own thread, so both sides take the mutex.
    std::lock_guard lock(mutex);
    // A returned text is the reason for a refusal; an empty optional means the chat took the part.
    // A refused part isn't recorded as sent.
    if (auto no = refusals.find(p); no != refusals.end()) co_return no->second;
    sent.emplace_back(p, std::move(text));
    co_return std::nullopt;
  }
  std::mutex mutex;
  std::map<Platform, std::string> refusals;
  std::vector<std::pair<Platform, std::string>> sent;
};

class ThankYouStep : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    // The clock must be set before the base set-up, and the chats can only be handed over after
    // it, once there is an engine.
    clock_ = std::make_shared<engine::testing::ManualClock>(kNow);
    EngineTest::SetUp();
    engine_->handoffs().put<engine::PlatformActions>(chats_);
  }
  // A platform counts as a connected chat through the connector installed here. The fake's own
  // connected() is true for every platform, so it doesn't tell them apart.
  void connect(std::initializer_list<Platform> platforms) {
    for (auto p : platforms) {
      engine_->connectors().install(std::make_shared<connector::testing::IdleConnector>(p), std::nullopt);
    }
  }
  // The one id also serves as the source id, and both times are the same, so an event's place in
  // the stream depends on `at` alone.
  void log(std::string id, std::int64_t at, core::EventKind kind) {
    core::Event e;
    e.id = id;
    e.source_id = id;
    e.occurred_at = e.received_at = at;
    e.kind = std::move(kind);
    ASSERT_TRUE(store::insert_event(engine_->store(), e));
  }
  static core::Actor viewer(std::string name) {
    core::Actor a;
    a.id = name;
    a.display_name = std::move(name);
    return a;
  }
  // By default the show began one second ago, so a test that doesn't care about the duration gets
  // "less than a minute".
  ShowStep thank(std::string message, std::int64_t show_started_at = kNow - 1'000) {
    core::ShowSession session;
    session.started_at = show_started_at;
    return async::block_on(runtime_.executor(), thank_you_step(*engine_, session, std::move(message))).value();
  }
  std::vector<std::pair<Platform, std::string>> sent() {
    std::lock_guard lock(chats_->mutex);
    return chats_->sent;
  }
  std::shared_ptr<Chats> chats_ = std::make_shared<Chats>();
};

// Two streams are in the log. The figures start at the newer one, 2 hours ago, so the follow from
// 9 hours ago isn't counted and "Before" isn't thanked.
TEST_F(ThankYouStep, TheStreamsFiguresFillTheMessageAndOnlyTheConnectedChatsGetIt) {
  log("online-old", kNow - 10 * kHour, core::kind::StreamOnline{});
  log("follow-old", kNow - 9 * kHour, core::kind::Follow{viewer("Before")});
  log("online", kNow - 2 * kHour, core::kind::StreamOnline{});
  log("follow", kNow - kHour, core::kind::Follow{viewer("Fan")});
  core::kind::Subscription sub;
  sub.actor = viewer("Subby");
  sub.months = 2;
  log("sub", kNow - kHour + 1, sub);
  connect({Platform::Kick, Platform::Facebook});

  // Figures from the last stream online; the show's own start times it.
  const auto step = thank("Thanks {thanks}! {follows} follows, {subs} subs, {duration}.", kNow - 2 * kHour);
  // One follow and one subscription fall in the window. Subby is named before Fan although Fan's
  // event is a millisecond older, and the duration is kNow less the show's start, 2 hours.
  const std::string text = "Thanks Subby and Fan! 1 follows, 1 subs, 2 hours.";
  EXPECT_EQ(step, (ShowStep{"recap", "Thank-you message", "done", text}));
  EXPECT_EQ(sent(), (std::vector<std::pair<Platform, std::string>>{{Platform::Kick, text}}));  // never Facebook
}

// With no events at all there is no stream start, so the names are empty and the default message
// has to read well without them.
TEST_F(ThankYouStep, WithoutAStreamOrANameTheDefaultMessageStillGoesOut) {
  connect({Platform::Twitch});
  const auto step = thank(std::string(core::kDefaultRecap));
  EXPECT_EQ(step.status, "done");
  EXPECT_EQ(step.detail, "Thanks for hanging out! Big love to everyone who stopped by. See you next stream.");

  EXPECT_EQ(thank("{duration}").detail, "less than a minute");
}

TEST_F(ThankYouStep, ARecapThatCantBeReadCountsAsNoFigures) {
  connect({Platform::Twitch});
  sql("DROP TABLE events;");
  EXPECT_EQ(thank("{thanks} {follows} {subs}"), (ShowStep{"recap", "Thank-you message", "done",
                                                          "everyone who stopped by 0 0"}));
}

// One accepting chat is enough for "done", with the refusal of the other as the detail. Only when
// every chat refuses is the step "failed", and with no chat at all it is "skipped".
TEST_F(ThankYouStep, OutcomesOfTheSend) {
  struct Case {
    const char* what;
    std::vector<Platform> connected;
    std::map<Platform, std::string> refusals;
    std::string message;
    ShowStep want;
  };
  const Case cases[] = {
      {"no chat", {}, {}, "hi", {"recap", "Thank-you message", "skipped", "No chat is connected."}},
      {"a template that doesn't parse", {Platform::Twitch}, {}, "Thanks {nope",
       {"recap", "Thank-you message", "failed", "The message is empty."}},
      {"one of two refuses",
       {Platform::Twitch, Platform::Youtube},
       {{Platform::Youtube, "chat is off"}},
       "hi",
       {"recap", "Thank-you message", "done", "YouTube: chat is off"}},
      {"every chat refuses",
       {Platform::Twitch, Platform::Kick},
       {{Platform::Twitch, "banned"}, {Platform::Kick, "slow mode"}},
       "hi",
       {"recap", "Thank-you message", "failed", "Twitch: banned Kick: slow mode"}},
  };
  for (const auto& c : cases) {
    // The cases share one engine, so connectors left from the case before are taken out first.
    for (auto p : {Platform::Twitch, Platform::Youtube, Platform::Kick}) (void)engine_->connectors().remove(p);
    for (auto p : c.connected) connect({p});
    {
      std::lock_guard lock(chats_->mutex);
      // Replaced as a whole, so no refusal carries over to the next case.
      chats_->refusals = c.refusals;
    }
    EXPECT_EQ(thank(c.message), c.want) << c.what;
  }
}

}  // namespace
}  // namespace corvalith::show
