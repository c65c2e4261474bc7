/*
 * Runs the benchmark walk with a fake measurement, so no encoder starts and the order of steps can
 * be checked exactly. The fake records each call in the test's own vector and passes or fails by
 * label and height, while the candidates come from the real option list. No compositor is made,
 * and the time budget is wide enough to stay out of the way.
 */
#include "studio/outputs/bench_steps.hpp"

#include <gtest/gtest.h>

namespace corvalith::studio {
namespace {

struct Ran {
  std::string label;
  BenchRung rung;
};

// A measurement stand-in: passes the candidates named in `passes` at rungs up to `max_height`.
struct FakeMeasure {
  // A pointer, because the walk holds a copy of this object inside a std::function; the test's
  // vector has to outlive the run.
  std::vector<Ran>* ran;
  std::vector<std::string> passes;
  std::uint32_t max_height = 10000;
  bool cancel_on_first = false;
  BenchMeasurement operator()(ziroraraz::Compositor*, BenchWorkloadCache&, const BenchCandidate& c, const BenchRung& r, std::uint32_t kbps,
                              const BenchPlan&, const std::shared_ptr<std::atomic<bool>>& cancel,
                              const BenchLoadSampler&) const {
    ran->push_back({c.label, r});
    if (cancel_on_first) {
      // Raises the flag and returns an empty value, as a measurement stopped halfway does.
      cancel->store(true);
      return std::nullopt;
    }
    AutoConfigCandidate out;
    out.label = c.label;
    out.width = r.width;
    out.height = r.height;
    out.fps = r.fps;
    out.bitrate_kbps = kbps;
    out.passed = std::find(passes.begin(), passes.end(), c.label) != passes.end() && r.height <= max_height;
    return out;
  }
};

BenchJobInput job() {
  BenchJobInput in;
  in.started = std::chrono::steady_clock::now();
  // Sixty seconds against steps that return at once: the deadline is never what ends these walks.
  in.budget = std::chrono::seconds(60);
  in.step_time = std::chrono::seconds(1);
  return in;
}

BenchStepsDeps deps(std::optional<std::string> hardware, FakeMeasure m) {
  BenchStepsDeps d;
  // An empty function is allowed, and the walk then hands the measurement a null compositor.
  d.compositor = nullptr;
  d.candidates = [hardware](const std::atomic<bool>&) { return candidates_from_options(hardware, true); };
  d.measure = m;
  return d;
}

TEST(BenchmarkSteps, HardwarePassAtTheTopThenTwoX264Comparisons) {
  std::vector<Ran> ran;
  const auto cancel = std::make_shared<std::atomic<bool>>(false);
  // The default height limit lets hardware pass at the first rung, so it takes one step; the other
  // two x264 presets are not run.
  const auto out = run_benchmark_steps(job(), cancel, {}, deps("h264_nvenc", {&ran, {"NVIDIA NVENC"}}));
  ASSERT_TRUE(out);
  ASSERT_EQ(ran.size(), 3U);
  EXPECT_EQ(ran[0].label, "NVIDIA NVENC");
  EXPECT_EQ(ran[1].label, "x264 (veryfast)");
  EXPECT_EQ(ran[2].label, "x264 (superfast)");
  EXPECT_EQ(ran[2].rung, (BenchRung{1920, 1080, 60}));
}

TEST(BenchmarkSteps, WithoutHardwareThePresetsThenTheRungsUntilOnePasses) {
  std::vector<Ran> ran;
  const auto cancel = std::make_shared<std::atomic<bool>>(false);
  std::vector<std::string> labels;
  const auto out = run_benchmark_steps(job(), cancel,
                                       [&](const std::string& label, const auto&, std::uint32_t, std::uint32_t total) {
                                         labels.push_back(label);
                                         // Four x264 presets are on offer, but the total counts at
                                         // most three of them.
                                         EXPECT_EQ(total, 3U);
                                       },
                                       deps(std::nullopt, {&ran, {"x264 (superfast)"}, 720}));
  ASSERT_TRUE(out);
  // 1080p60: four presets fail; 720p60: faster, veryfast fail, superfast passes.
  ASSERT_EQ(ran.size(), 7U);
  // Index 4 is the first step after the four failures at 1080p60, so the walk tries every preset
  // at one size before it goes down.
  EXPECT_EQ(ran[4].rung, (BenchRung{1280, 720, 60}));
  EXPECT_EQ(ran[6].label, "x264 (superfast)");
  EXPECT_TRUE(out->back().passed);
  EXPECT_EQ(out->back().bitrate_kbps, 8000U);
  EXPECT_EQ(labels.front(), "Stress testing x264 (faster) (1920×1080 @ 60 fps)…");
}

TEST(BenchmarkSteps, CancelAndNoEncoder) {
  std::vector<Ran> ran;
  const auto cancel = std::make_shared<std::atomic<bool>>(true);
  auto before = run_benchmark_steps(job(), cancel, {}, deps(std::nullopt, {&ran, {}}));
  ASSERT_FALSE(before);
  EXPECT_EQ(before.error().message, "cancelled");
  // A flag raised beforehand stops the walk before any measurement.
  EXPECT_TRUE(ran.empty());

  // The flag is shared and still raised from the case before, so it is lowered first; otherwise
  // this would repeat that case.
  cancel->store(false);
  FakeMeasure stopping{&ran, {}};
  stopping.cancel_on_first = true;
  auto during = run_benchmark_steps(job(), cancel, {}, deps(std::nullopt, stopping));
  ASSERT_FALSE(during);
  EXPECT_EQ(during.error().message, "cancelled");

  cancel->store(false);
  BenchStepsDeps none;
  none.compositor = nullptr;
  // With no candidates the walk returns before it measures, so the real measurement left in these
  // deps is never called.
  none.candidates = [](const std::atomic<bool>&) { return std::vector<BenchCandidate>{}; };
  auto empty = run_benchmark_steps(job(), cancel, {}, none);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message, kNoBenchEncoder);
}

TEST(BenchmarkSteps, TallRecordingsMeasureAtEighteenMegabits) {
  BenchJobInput in = job();
  in.canvas_width = 2560;
  in.canvas_height = 1440;
  // The same canvas stays at the stream bitrate until the job is marked as a recording: size alone
  // isn't enough.
  EXPECT_EQ(bench_bitrate_kbps(in), 8000U);
  in.for_recording = true;
  EXPECT_EQ(bench_bitrate_kbps(in), 18000U);
}

}  // namespace
}  // namespace corvalith::studio
