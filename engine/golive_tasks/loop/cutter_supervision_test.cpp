/*
 * Steps the cutter supervision by hand and checks which run is recorded after a pass. `apply` puts
 * a config into the engine's state, `step` runs one pass, and the receiver it returns watches the
 * stop signal of the recorded run, so a test can still see an old run being told to stop after it
 * was replaced. Runs seen this way also leave their status in `seen_`, which `TearDown` uses to
 * wait for the cutters to end. The last test goes through the reconcile with a real FFmpeg stream.
 */
#include "engine/golive_tasks/loop/cutter_supervision.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/log_capture.hpp"
#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive_tasks/loop/golive_reconcile.hpp"
#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/testing/test_engine.hpp"
#include "golive/hub/media_hub.hpp"
#include "golive/testing/peers.hpp"

namespace corvalith::engine {
namespace {

using namespace std::chrono_literals;
namespace gt = golive::testing;
using golive::DestinationConfig;

constexpr std::string_view kRestarted = "Go live: the vertical cutter stopped unexpectedly, starting it again";

DestinationConfig vertical_destination(std::string id) {
  DestinationConfig d;
  d.id = std::move(id);
  d.kind = golive::DestinationKind::Custom;
  d.name = "Shorts " + d.id;
  d.url = "rtmp://127.0.0.1:" + std::to_string(gt::free_port()) + "/live";
  d.enabled = true;
  d.canvas = golive::DestinationCanvas::Vertical;
  return d;
}

template <class Ok>
bool wait_until(Ok ok, std::chrono::milliseconds limit = 20s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!ok()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

class CutterSupervision : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    config_ = golive::go_live_config_default();
    config_.vertical_source = golive::VerticalSource::Cut;
    config_.cut.encoder = golive::CutEncoder::Processor;
    config_.destinations = {vertical_destination("v")};
    ASSERT_TRUE(put_setting(engine_->store(), "golive", config_));
    run(golive_startup(engine_, 0));
    // The cutter's target comes from the running ingest, so without an address no pass here could
    // start a cutter.
    ASSERT_TRUE(engine_->golive().ingest_address.get());
  }
  void TearDown() override {
    // Copied out before the shut-down, so the end of the run can be checked whatever becomes of
    // the record.
    auto current = engine_->golive().cutter.read(
        [](const std::optional<CutterRun>& r) -> std::optional<async::WatchReceiver<golive::CutState>> {
          if (r) return r->status;
          return std::nullopt;
        });
    EXPECT_EQ(golive_shutdown(*engine_, 5s), 0u);
    if (current) {
      EXPECT_TRUE(current->closed()) << "the shut-down waits for the running cutter";
    }
    // Every cutter spawned here has ended before the runtime goes.
    for (auto& status : seen_) EXPECT_TRUE(wait_until([&] { return status.closed(); }, 10s)) << "a cutter didn't end";
  }

  void apply(golive::GoLiveConfig config) {
    config_ = std::move(config);
    set_golive_config(engine_->golive(), config_);
  }
  // The recorded run's stop, watched; none when no cutter is recorded.
  std::optional<async::WatchReceiver<bool>> step() {
    run(supervise_vertical_cutter(engine_));
    return recorded();
  }
  std::optional<async::WatchReceiver<bool>> recorded() {
    return engine_->golive().cutter.read([&](const std::optional<CutterRun>& r) -> std::optional<async::WatchReceiver<bool>> {
      if (!r) return std::nullopt;
      // Noted on each call, so one run may be listed more than once; `TearDown` only waits for
      // each entry to close.
      seen_.push_back(r->status);
      return r->stop.subscribe();
    });
  }
  std::optional<golive::CutConfig> recorded_cut() {
    return engine_->golive().cutter.read([](const std::optional<CutterRun>& r) -> std::optional<golive::CutConfig> {
      if (r) return r->cut;
      return std::nullopt;
    });
  }

  golive::GoLiveConfig config_;
  std::vector<async::WatchReceiver<golive::CutState>> seen_;
};

TEST_F(CutterSupervision, KeepsOneCutterWhileNeededAndReplacesOrStopsItWhenThatChanges) {
  auto first = step();
  ASSERT_TRUE(first);
  EXPECT_EQ(recorded_cut(), config_.cut);
  // A second pass with the same config must find the run and return early; a restart would have
  // fired the first stop.
  ASSERT_TRUE(step());
  EXPECT_FALSE(first->get()) << "nothing changed: the running cutter is left alone";

  auto faster = config_;
  faster.cut.kbps = 6000;
  apply(faster);
  auto second = step();
  ASSERT_TRUE(second);
  EXPECT_TRUE(first->get()) << "a changed cut stops the old cutter";
  EXPECT_FALSE(second->get());
  EXPECT_EQ(recorded_cut()->kbps, 6000u) << "and starts one with the new cut in the same step";

  // The only vertical destination is paused, then wanted again.
  engine_->golive().paused.set({{"v", config_.destinations[0]}});
  EXPECT_FALSE(step());
  EXPECT_TRUE(second->get());
  engine_->golive().paused.set({});
  auto third = step();
  ASSERT_TRUE(third);
  EXPECT_FALSE(third->get()) << "a new cutter, never the stopped one";

  struct Case {
    const char* what;
    void (*change)(golive::GoLiveConfig&);
  };
  const Case unneeded[] = {
      {"the vertical picture drawn by a canvas", [](golive::GoLiveConfig& c) { c.vertical_source = golive::VerticalSource::Canvas; }},
      {"the vertical destination switched off", [](golive::GoLiveConfig& c) { c.destinations[0].enabled = false; }},
      {"only a main-picture destination", [](golive::GoLiveConfig& c) { c.destinations[0].canvas = golive::DestinationCanvas::Main; }},
  };
  const auto needed = config_;
  for (const auto& c : unneeded) {
    // Each case starts again from a config that needs the cutter, so a run exists and its stop can
    // be seen firing when the change makes it unneeded.
    apply(needed);
    auto running = step();
    ASSERT_TRUE(running) << c.what;
    auto changed = needed;
    c.change(changed);
    apply(changed);
    EXPECT_FALSE(step()) << c.what;
    EXPECT_TRUE(running->get()) << c.what << ": its stop fired";
  }
}

TEST_F(CutterSupervision, ACutterThatEndedIsLoggedOnceAndReplacedOnlyWhileNeeded) {
  for (const bool needed : {true, false}) {
    auto cut = config_;
    cut.destinations[0].enabled = needed;
    apply(cut);
    // A run whose task has ended: its status channel has no sender left.
    auto [tx, rx] = async::watch(golive::CutState{golive::cut_state::Waiting{}});
    { auto gone = std::move(tx); }
    // In the second round this overwrites the run that the first one started; its status is in
    // `seen_`, so `TearDown` still waits for it to end.
    engine_->golive().cutter.set(CutterRun{rx, new_signal_cell(), config_.cut, {}});

    base::testing::LogCapture logs;
    auto now = step();
    // The ended run is reported whether or not a cutter is needed; only the replacement depends on
    // that.
    EXPECT_EQ(logs.count(std::string(kRestarted)), 1u) << needed;
    EXPECT_EQ(now.has_value(), needed);
    // This pass finds the replacement running in the first round and no record in the second, so
    // neither adds a line.
    run(supervise_vertical_cutter(engine_));
    EXPECT_EQ(logs.count(std::string(kRestarted)), 1u) << "a running cutter isn't reported again";
  }
}

TEST_F(CutterSupervision, TheReconcileCutsTheMainStreamIntoTheVerticalIngest) {
  auto cut = config_;
  // The main stream below is 640x360, so 180x320 arriving under the vertical key shows that the
  // picture went through the cutter with these settings.
  cut.cut.width = 180;
  cut.cut.height = 320;
  cut.cut.kbps = 400;
  apply(cut);
  auto url = run(golive_ingest_url(engine_));
  ASSERT_TRUE(url);
  // `-re` feeds the test picture and tone at their natural speed, like a live source, and `-g 30`
  // at 30 frames a second gives a key frame at least once a second.
  gt::Peer obs({"ffmpeg", "-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                "testsrc=size=640x360:rate=30", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-c:v",
                "libx264", "-preset", "ultrafast", "-tune", "zerolatency", "-g", "30", "-pix_fmt", "yuv420p", "-c:a",
                "aac", "-f", "flv", url->address + "/" + url->key});
  auto main = get_or_create_hub(engine_->golive(), std::string(kMainHub), false);
  auto vertical = get_or_create_hub(engine_->golive(), std::string(kVerticalHub), true);
  // The main hub is live before the reconcile starts, so the cutter has a stream to read from the
  // beginning.
  ASSERT_TRUE(wait_until([&] { return hub_is_live(*main); }));
  run(restart_golive_reconcile(engine_));
  ASSERT_TRUE(recorded());
  EXPECT_TRUE(wait_until([&] {
    const auto s = golive::hub_stream_stats(*vertical);
    return s.width == 180u && s.height == 320u;
  }, 30s)) << "the cut picture arrives under the vertical key";
  obs.interrupt();
}

}  // namespace
}  // namespace corvalith::engine
