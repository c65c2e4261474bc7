// The watch-time points task's look, on an engine over a real SQLite file with a
// clock the test sets: who chatted while live is paid once per interval, one person
// on two linked platforms once, and nothing when the channel went off air.
#include "engine/chat/watch_time.hpp"

#include <gtest/gtest.h>

#include "base/async/runtime.hpp"
#include "base/testing/log_capture.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/testing/manual_clock.hpp"
#include "engine/testing/test_engine.hpp"
#include "store/tables/audience/loyalty.hpp"
#include "store/tables/audience/viewers.hpp"

namespace corvalith::engine {
namespace {

constexpr std::int64_t kMinute = 60'000;

class WatchTimePoints : public testing::EngineTest {
 protected:
  WatchTimePoints() { clock_ = manual_; }
  void SetUp() override {
    EngineTest::SetUp();
    engine_->settings().update([](SettingsState& s) {
      s.loyalty.enabled = true;
      s.loyalty.per_interval = 50;
      s.loyalty.interval_min = 0;  // a stored 0 counts as a minute
      s.live[core::Platform::Youtube] = true;
    });
  }

  core::Actor chatter(core::Platform platform, std::string id) {
    core::Actor a;
    a.platform = platform;
    a.id = id;
    a.login = id;
    a.display_name = "Viewer " + id;
    EXPECT_TRUE(store::upsert_identity(engine_->store(), a, true));
    return a;
  }
  void chat(const core::Actor& a) {
    core::Event e;
    e.platform = a.platform;
    core::kind::ChatMessage m;
    m.actor = a;
    e.kind = m;
    note_chat_watcher(*engine_, e);
  }
  void look_at(std::int64_t at) {
    manual_->set(at);
    ASSERT_FALSE(async::block_on(runtime_.executor(), pay_watch_time_points(engine_)));
  }
  std::optional<std::int64_t> points(const core::Actor& a) {
    auto p = store::get_identity_points(engine_->store(), a.platform, *a.id);
    EXPECT_TRUE(p);
    return p ? *p : std::nullopt;
  }
  std::shared_ptr<testing::ManualClock> manual_ = std::make_shared<testing::ManualClock>(1'700'000'000'000);
};

TEST_F(WatchTimePoints, ChattersArePaidOncePerIntervalAndOnePersonOnce) {
  const auto yt = chatter(core::Platform::Youtube, "y1");
  const auto other = chatter(core::Platform::Youtube, "y2");
  // The same person on Kick, linked to the YouTube identity.
  const auto kick = chatter(core::Platform::Kick, "k1");
  sql("UPDATE viewer_identities SET viewer_id = (SELECT viewer_id FROM viewer_identities WHERE user_id = 'y1') "
      "WHERE user_id = 'k1';");
  engine_->settings().update([](SettingsState& s) { s.live[core::Platform::Kick] = true; });

  const std::int64_t t0 = manual_->now_unix_ms();
  look_at(t0);  // the channel is live: the interval starts here
  chat(yt);
  chat(kick);
  chat(other);
  look_at(t0 + kMinute - 1);
  EXPECT_EQ(points(yt), 0) << "a minute hasn't passed";
  look_at(t0 + kMinute);
  EXPECT_EQ(points(yt), 50) << "paid once for both platforms";
  EXPECT_EQ(points(kick), 50);
  EXPECT_EQ(points(other), 50);

  // The next interval counts from the look that paid; only who chatted again is paid.
  chat(other);
  look_at(t0 + 2 * kMinute - 1);
  EXPECT_EQ(points(other), 50);
  look_at(t0 + 2 * kMinute);
  EXPECT_EQ(points(other), 100);
  EXPECT_EQ(points(yt), 50);
}

TEST_F(WatchTimePoints, GoingOffAirDropsTheChattersUnpaidAndAFailedPaymentIsLogged) {
  const auto yt = chatter(core::Platform::Youtube, "y1");
  const std::int64_t t0 = manual_->now_unix_ms();
  look_at(t0);
  chat(yt);
  engine_->settings().update([](SettingsState& s) { s.live[core::Platform::Youtube] = false; });
  look_at(t0 + kMinute / 2);
  engine_->settings().update([](SettingsState& s) { s.live[core::Platform::Youtube] = true; });
  look_at(t0 + kMinute);  // live again: a new interval starts
  look_at(t0 + 2 * kMinute);
  EXPECT_EQ(points(yt), 0) << "the chat before going off air earns nothing";

  chat(yt);
  sql("ALTER TABLE loyalty_balances RENAME TO loyalty_balances_away;");
  base::testing::LogCapture logs("corvalith_engine::loyalty");
  look_at(t0 + 3 * kMinute);
  EXPECT_EQ(logs.count("warning couldn't pay watch-time points err="), 1U) << ::testing::PrintToString(logs.lines());
  sql("ALTER TABLE loyalty_balances_away RENAME TO loyalty_balances;");
  chat(yt);
  look_at(t0 + 4 * kMinute);
  EXPECT_EQ(points(yt), 50) << "the failed interval is lost, the next one pays";
}

}  // namespace
}  // namespace corvalith::engine
