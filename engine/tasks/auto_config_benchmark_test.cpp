/*
 * Runs the benchmark through its public calls against a small stub host on a test engine. The
 * refusals are walked in the order in which the code checks them, then real short runs with ffmpeg
 * cover the finished, cancelled and recording-blocked cases. The last test needs no engine and
 * checks the scratch folder alone.
 */
#include "engine/tasks/auto_config_benchmark.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/bus/live_bus.hpp"
#include "engine/studio/auto_config_frames.hpp"
#include "engine/studio/show_state.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/outputs/studio_recording.hpp"
#include "engine/testing/test_engine.hpp"
#include "ziroraraz/process/ffmpeg_location.hpp"

namespace corvalith::engine {
namespace {

using studio::AutoConfigState;

// Answers only what the benchmark's start asks of a host: its settings and whether an output runs.
class BenchHost final : public studio::StudioHost {
 public:
  studio::StudioSettings held = studio::studio_settings_default();
  // Switches output_stats between nothing and an empty statistics object; its presence alone
  // counts as a running output.
  bool live = false;
  std::string debug_form() const override { return "BenchHost"; }
  studio::HostOutputFlags output_flags() const override { return {}; }
  // An output that runs shows in its statistics.
  std::optional<studio::HostOutputStats> output_stats() const override {
    return live ? std::optional<studio::HostOutputStats>(studio::HostOutputStats{}) : std::nullopt;
  }
  async::Task<void> stop_output_workers() override { co_return; }
  studio::HostTask<studio::StudioSettings> settings() override { co_return held; }
};

class AutoConfigBenchmark : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A canvas of 256 by 144 has about 1/56 of the pixels of 1920 by 1080, which keeps the real
    // encodes light. The odd size also shows later that the job took it from the host.
    host_->held.width = 256;
    host_->held.height = 144;
  }
  std::shared_ptr<BenchHost> host_ = std::make_shared<BenchHost>();
};

TEST_F(AutoConfigBenchmark, Refusals) {
  struct Case {
    BenchmarkReq req;
    std::string_view error;
  };
  // No host is set yet, so these cases also prove that the request is checked before the studio is
  // looked up. The second has two bad fields and shows that the mode is checked first; 1 and 36
  // lie just outside the range of seconds.
  const Case cases[] = {
      {{.mode = "Stream"}, "mode: stream or record."},
      {{.mode = "recording", .fps_preference = 24}, "mode: stream or record."},
      {{.fps_preference = 50}, "fps_preference: 30 or 60."},
      {{.max_seconds = 1}, "max_seconds: 2 to 35."},
      {{.max_seconds = 36}, "max_seconds: 2 to 35."},
  };
  for (const auto& c : cases) {
    auto out = run(auto_config_benchmark(engine_, c.req));
    ASSERT_FALSE(out) << c.error;
    EXPECT_EQ(to_text(out.error()), c.error);
  }
  // An empty request is valid, so this one gets as far as the missing host.
  auto no_studio = run(auto_config_benchmark(engine_, {}));
  ASSERT_FALSE(no_studio);
  EXPECT_TRUE(no_studio.error().is<EngineError::Action>()) << to_text(no_studio.error());
  set_studio_host(*engine_, host_);
  engine_->show().with([](ShowState& s) { s.stage = core::ShowStage::Countdown; });
  auto show = run(auto_config_benchmark(engine_, {}));
  ASSERT_FALSE(show);
  EXPECT_EQ(to_text(show.error()), "Stop the show before testing the encoder.");
  // Back to idle, or the show would be refused again before the outputs are looked at.
  engine_->show().with([](ShowState& s) { s.stage = core::ShowStage::Idle; });
  host_->live = true;
  auto live = run(auto_config_benchmark(engine_, {}));
  ASSERT_FALSE(live);
  EXPECT_EQ(to_text(live.error()), "Stop streaming and recording before testing the encoder.");
  // A refused request must leave no running record behind.
  EXPECT_EQ(auto_config_view(*engine_).state, AutoConfigState::Idle);
}

TEST_F(AutoConfigBenchmark, ARealShortRunEndsDoneWithAPick) {
  // The run needs a working ffmpeg. The job replaces this path if its own search finds one.
  ziroraraz::set_ffmpeg_path("/usr/bin/ffmpeg");
  set_studio_host(*engine_, host_);
  // Subscribed before the start, so no frame of the job can be missed.
  auto frames = engine_->bus().subscribe_live();
  // Record mode skips the upload phase, hence the first phase, the label and an estimate of
  // exactly the 2 second budget.
  auto started = run(auto_config_benchmark(engine_, {.mode = "record", .max_seconds = 2}));
  ASSERT_TRUE(started) << to_text(started.error());
  EXPECT_EQ(started->state, AutoConfigState::Running);
  EXPECT_EQ(started->phase, studio::AutoConfigPhase::Discovering);
  EXPECT_EQ(started->current_label, "Checking available encoders…");
  EXPECT_EQ(started->estimated_total_ms, 2000U);
  EXPECT_EQ(started->progress_pct, 5);
  EXPECT_TRUE(started->job_id->starts_with("bench-"));
  // The sequence number goes up before the id is built, so the first job of a fresh engine ends in
  // 1.
  EXPECT_TRUE(started->job_id->ends_with("-1"));
  auto again = run(auto_config_benchmark(engine_, {}));
  ASSERT_FALSE(again);
  EXPECT_EQ(to_text(again.error()), "An encoder benchmark is already running.");

  // The job reports through "auto_config" frames until it ends.
  auto until_end = [](LiveReceiver& rx) -> async::Task<std::string> {
    for (;;) {
      auto got = co_await rx.recv();
      // A failed receive is skipped and the wait goes on. A "failed" frame ends it too, so the
      // assertion below can print the job's error.
      if (!got) continue;
      const std::string& text = **got;
      if (text.contains("\"state\":\"done\"") || text.contains("\"state\":\"failed\"")) co_return text;
    }
  };
  const auto last = run(until_end(frames));
  EXPECT_TRUE(last.contains("\"state\":\"done\"")) << last;
  const auto view = auto_config_view(*engine_);
  ASSERT_EQ(view.state, AutoConfigState::Done);
  ASSERT_FALSE(view.candidates.empty());
  // The width set on the stub host in SetUp, carried through the job into the candidates.
  EXPECT_EQ(view.candidates.front().width, 256U);
  EXPECT_GT(view.candidates.front().encode_ms_avg, 0);
  ASSERT_TRUE(view.picked);
  EXPECT_EQ(view.picked->encoder, "software");
  // The job stores the summary before it writes the done record, so it is there once the done
  // frame has arrived.
  const auto bench = engine_->studio().bench();
  ASSERT_TRUE(bench);
  EXPECT_EQ(bench->encoder_id, "libx264");
  EXPECT_GT(bench->max_mpx_s, 0);
}

TEST_F(AutoConfigBenchmark, CancelStopsTheJob) {
  ziroraraz::set_ffmpeg_path("/usr/bin/ffmpeg");
  set_studio_host(*engine_, host_);
  ASSERT_TRUE(run(auto_config_benchmark(engine_, {.mode = "record"})));
  // Cancel returns the idle view itself; the test doesn't wait for the old job to wind down.
  const auto view = cancel_auto_config(*engine_);
  EXPECT_EQ(view.state, AutoConfigState::Idle);
  EXPECT_EQ(cancel_auto_config(*engine_).state, AutoConfigState::Idle) << "nothing to stop";
  // The cancelled job may still be finishing here, but its id no longer matches the record, so it
  // can't disturb this run.
  ASSERT_TRUE(run(auto_config_benchmark(engine_, {.mode = "record", .max_seconds = 2})))
      << "a new run may start at once";
}

TEST_F(AutoConfigBenchmark, NoRecordingStartsWhileItRuns) {
  ziroraraz::set_ffmpeg_path("/usr/bin/ffmpeg");
  set_studio_host(*engine_, host_);
  ASSERT_TRUE(run(auto_config_benchmark(engine_, {.mode = "record"})));
  // The other side of the exclusion: the benchmark refuses to start beside an output, and a
  // recording refuses to start beside a benchmark.
  auto refused = run(studio_set_recording(*engine_, true));
  ASSERT_FALSE(refused);
  const auto* record = refused.error().as<EngineError::Record>();
  ASSERT_NE(record, nullptr) << to_text(refused.error());
  EXPECT_EQ(record->record.code, "benchmark_running");
  EXPECT_EQ(record->record.message, "An encoder benchmark is running.");
  EXPECT_EQ(record->record.hint, "Wait for the benchmark to finish or cancel it first.");
  (void)cancel_auto_config(*engine_);
}

TEST(ScratchFolder, MadeWithItsParentsOrTheSystemsError) {
  store::testing::TempFolder dir;
  const auto made = prepare_scratch_folder(dir.path(), "bench-1-1");
  ASSERT_TRUE(made);
  EXPECT_EQ(*made, dir.path() / "auto-config-tmp" / "bench-1-1");
  EXPECT_TRUE(std::filesystem::is_directory(*made));
  std::ofstream(dir.path() / "file") << "x";
  // The base is a regular file here, so no folder can be made below it and the system's error
  // comes back.
  EXPECT_FALSE(prepare_scratch_folder(dir.path() / "file", "bench-1-1"));
}

}  // namespace
}  // namespace corvalith::engine
