/*
 * Drives the protection rule tick by tick with made-up times, so a 30 s pause passes without
 * waiting. The two hubs get a real clip stream, which gives the rule a true incoming rate, while
 * the running destinations are entries written straight into the state with send rates the test
 * picks. Each tick samples those entries, may pause or bring one back, and runs the reconcile; the
 * tests then read the paused and running maps, the status view and the log.
 */
#include "engine/golive_tasks/reach/upload_protection_rule.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "base/testing/log_capture.hpp"
#include "base/time.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/testing/test_engine.hpp"
#include "golive/hub/media_hub.hpp"
#include "golive/testing/flv_file.hpp"
#include "golive/testing/hub_player.hpp"
#include "golive/testing/peers.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
namespace gt = golive::testing;
using golive::DestinationCanvas;
using golive::DestinationConfig;

// The address points at a free loopback port, so a push that does start finds no server there.
DestinationConfig destination(std::string id, DestinationCanvas canvas = DestinationCanvas::Main) {
  DestinationConfig d;
  d.id = std::move(id);
  d.kind = golive::DestinationKind::Custom;
  d.name = "Server " + d.id;
  d.url = "rtmp://127.0.0.1:" + std::to_string(gt::free_port()) + "/live";
  d.enabled = true;
  d.canvas = canvas;
  return d;
}

// Live destinations whose send rates the test sets, beside a main stream that
// really arrives: the protection rule sees them as the reconcile left them.
class UploadProtectionRule : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    clip_ = gt::read_flv_tags(gt::make_test_clip({.seconds = 2}));
    ASSERT_FALSE(clip_.empty());
    golive::GoLiveConfig config = golive::go_live_config_default();
    config.protect = true;
    // Small figures keep the tests short: trouble has to last 2 s, which the ticks at 0 and 1
    // already satisfy, and a first pause lasts 30 s.
    config.advanced.rules =
        golive::Rules{.slow_pct = 70, .trouble_s = 2, .calm_s = 2, .first_pause_s = 30, .max_pause_s = 60};
    config.destinations = {destination("a"), destination("b"), destination("v", DestinationCanvas::Vertical)};
    set_golive_config(engine_->golive(), config);
    engine_->golive().protection.update([&](auto& p) { golive::set_protection_rules(p, config.advanced.rules); });
    main_ = get_or_create_hub(engine_->golive(), std::string(kMainHub), false);
    vertical_ = get_or_create_hub(engine_->golive(), std::string(kVerticalHub), true);
    gt::begin_clip_stream(*main_, clip_);
    gt::begin_clip_stream(*vertical_, clip_);
    player_.emplace(main_, clip_, 0);
    vertical_player_.emplace(vertical_, clip_, 0);
    // Both rates must be above 0 before going on, because fast_ is computed from them: at 0 a fast
    // destination would look the same as the stopped one.
    ASSERT_TRUE(wait_until([&] { return golive::hub_stream_stats(*main_).kbps > 0; }));
    ASSERT_TRUE(wait_until([&] { return golive::hub_stream_stats(*vertical_).kbps > 0; }));
    // Well above what arrives, so a fair route never reads as slow.
    fast_ = 3 * std::max(golive::hub_stream_stats(*main_).kbps, golive::hub_stream_stats(*vertical_).kbps);
    // Taken last, after the waits above, as the zero point for every tick.
    start_ = std::chrono::steady_clock::now();
  }
  void TearDown() override {
    // The players stop first, so nothing feeds the hubs while go-live shuts down.
    player_.reset();
    vertical_player_.reset();
    EXPECT_EQ(golive_shutdown(*engine_, 5s), 0u);
  }

  // The condition is tried before the clock is looked at, so it runs at least once even with a
  // limit of zero.
  template <class Ok>
  bool wait_until(Ok ok, std::chrono::milliseconds limit = 10s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!ok()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  // A running destination live for 10 s, sending at `kbps`.
  void live(const std::string& id, std::uint32_t kbps) {
    // The entry has no task behind it, so nothing is really sent and the status stays as the test
    // wrote it. The writing end is kept in writers_ so a test can change the rate later.
    auto [tx, rx] = golive::new_destination_status();
    golive::DestinationStatus s;
    s.state = golive::destination_state::Live{};
    s.since_ms = static_cast<std::uint64_t>(base::now_unix_ms() - 10'000);
    s.kbps = kbps;
    tx.send(s);
    writers_[id] = std::move(tx);
    RunningDestination r;
    // Only the id "v" is put in the vertical group, so a test must use that id for its vertical
    // destination.
    r.group = id == "v" ? "vertical" : "main";
    r.status = std::move(rx);
    r.stop = new_signal_cell();
    r.peer = new_signal_cell();
    engine_->golive().running.update([&](auto& running) { running.insert_or_assign(id, std::move(r)); });
  }
  bool running(const std::string& id) {
    return engine_->golive().running.read([&](const auto& r) { return r.contains(id); });
  }
  bool paused(const std::string& id) { return engine_->golive().paused.get().contains(id); }
  // One tick of the rule, `s` seconds after the first.
  void tick(int s) { run(run_upload_protection(engine_, start_ + std::chrono::seconds(s))); }

  std::vector<gt::FileTag> clip_;
  std::shared_ptr<golive::MediaHub> main_;
  std::shared_ptr<golive::MediaHub> vertical_;
  std::optional<gt::ClipPlayer> player_;
  std::optional<gt::ClipPlayer> vertical_player_;
  std::uint32_t fast_ = 0;
  std::map<std::string, golive::StatusWriter> writers_;
  std::chrono::steady_clock::time_point start_;
};

TEST_F(UploadProtectionRule, PausesTheLastLiveDestinationWhileTheUploadIsSlowAndBringsItBack) {
  live("a", fast_);
  live("b", 0);      // the slow route
  live("v", fast_);  // vertical ones come after every main one
  base::testing::LogCapture logs;
  tick(0);
  // The second slow tick completes the 2 s of trouble, and the pause falls on this one, at second
  // 1.
  tick(1);
  EXPECT_TRUE(paused("v")) << "the last of the list, not the slow one, gives way";
  EXPECT_FALSE(paused("b"));
  EXPECT_FALSE(running("v")) << "the reconcile stopped it";
  EXPECT_TRUE(running("a"));
  // The name is that of the first live destination in the list, not of the slow one the pause is
  // meant to help.
  EXPECT_EQ(logs.count("Go live: upload protection paused a destination dest=v kept=Server a"), 1u);
  const auto view = golive_status_view(*engine_);
  const auto row =
      std::find_if(view.destinations.begin(), view.destinations.end(), [](const auto& r) { return r.id == "v"; });
  ASSERT_NE(row, view.destinations.end());
  // The running entry is gone by now, yet the row must still carry a health state, made from the
  // pause.
  ASSERT_TRUE(row->health);
  const auto* shown = std::get_if<golive::destination_state::Paused>(&row->health->state);
  ASSERT_TRUE(shown) << "its row shows the pause";
  EXPECT_GT(shown->until_ms, static_cast<std::uint64_t>(base::now_unix_ms()));
  EXPECT_EQ(shown->reason, "Paused to keep Server a smooth; it comes back by itself.");

  // The upload is fine again: calm ticks, then back once its pause is over.
  writers_.at("b").modify([&](golive::DestinationStatus& s) { s.kbps = fast_; });
  int back = 2;
  // The limit of 45 only ends the loop if the destination never returns. The pause began at second
  // 1 and lasts 30 s, so the tick at 31 brings it back, and the loop's own step then leaves the
  // counter at 32.
  for (; back < 45 && paused("v"); ++back) tick(back);
  EXPECT_FALSE(paused("v"));
  EXPECT_EQ(back, 32) << "back at the first calm tick once its 30 s pause is over";
  EXPECT_EQ(logs.count("Go live: upload protection brought a destination back dest=v"), 1u);
}

// A destination in the middle of a live quality switch is passed over: the
// next one in line gives way, and a direct pause leaves it running. One whose
// switch is registered but hasn't opened its new encode yet can be paused.
TEST_F(UploadProtectionRule, PassesOverADestinationWhoseQualitySwitchIsSwitching) {
  live("a", fast_);
  live("b", 0);
  live("v", fast_);
  GoLiveState& state = engine_->golive();
  state.quality_switches.update([](auto& switches) {
    // The last field tells whether the switch is already switching: v is passed over because of
    // it, while a, with false, can still be paused.
    switches["v"] = QualitySwitch{new_signal_cell(), new_signal_cell(), true};
    switches["a"] = QualitySwitch{new_signal_cell(), new_signal_cell(), false};
  });
  tick(0);
  tick(1);
  EXPECT_FALSE(paused("v"));
  EXPECT_TRUE(running("v"));
  // With v taken out the list is a, b, so b is now its last entry.
  EXPECT_TRUE(paused("b")) << "the last one not switching gives way";
  {
    // The ticks have given the lock back by now; a direct call needs it held, and the block
    // returns it at its end.
    auto guard = state.golive_lock.try_lock();
    ASSERT_TRUE(guard);
    pause_destination(*engine_, *guard, "v", "Server a");
    EXPECT_FALSE(paused("v"));
    // An empty name leads to the general wording checked after the block.
    pause_destination(*engine_, *guard, "a", "");
    EXPECT_TRUE(paused("a")) << "registered, not yet switching";
  }
  EXPECT_EQ(state.pause_reasons.get().at("a"),
            "Paused to keep your other destinations smooth; it comes back by itself.");
  // Takes the hand-made switches away before TearDown shuts go-live down.
  state.quality_switches.set({});
}

TEST_F(UploadProtectionRule, DoesNothingWhenOffOrWhileTheGoLiveLockIsHeld) {
  live("a", fast_);
  live("b", 0);
  {
    auto held = engine_->golive().golive_lock.try_lock();
    ASSERT_TRUE(held);
    // Four ticks with b slow would be more than enough for a pause, so an empty map shows they
    // were skipped.
    for (int s = 0; s < 4; ++s) tick(s);
  }
  EXPECT_TRUE(engine_->golive().paused.get().empty()) << "a busy lock skips the tick";
  auto config = golive_config_clone(engine_->golive());
  config.protect = false;
  set_golive_config(engine_->golive(), config);
  // The lock is free again here, so only the protect setting can keep these ticks from pausing.
  for (int s = 4; s < 8; ++s) tick(s);
  EXPECT_TRUE(engine_->golive().paused.get().empty());
  EXPECT_TRUE(running("a"));
  EXPECT_TRUE(running("b"));
}

}  // namespace
}  // namespace corvalith::engine
