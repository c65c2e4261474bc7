/*
 * Checks the synthetic frames, the preset and settings helpers, and then whole measurements with a
 * real encoder. The workload tests fix sizes, a few pixel values and the behaviour on a set flag,
 * which the measurement relies on. The full runs need the ffmpeg program at the path they set, and
 * they use no compositor, so their frames come from the processor.
 */
#include "studio/outputs/bench_measure.hpp"

#include <gtest/gtest.h>

#include "ziroraraz/gpu/gpu_test_support.hpp"
#include "ziroraraz/process/ffmpeg_location.hpp"

namespace corvalith::studio {
namespace {

const BenchCandidate kUltrafast{"libx264", "obs_x264", "x264 (ultrafast)", "libx264", "ultrafast", EncoderFamily::X264};
// 12 frames with 2 of warm-up, then 200 ms of pacing, which is 6 frames at 30 fps and so is raised
// to the minimum of 10.
const BenchPlan kShort{12, 2, std::chrono::milliseconds(200)};

TEST(BenchWorkload, MovingBarsAndStripesOnTheProcessor) {
  std::atomic<bool> cancel{false};
  const auto w = cpu_workload(128, 72, cancel);
  ASSERT_TRUE(w);
  ASSERT_EQ(w->frames.size(), 24U);
  const auto& f0 = w->frames[0];
  ASSERT_EQ(f0.y.size(), 128U * 72);
  // Chroma has half the rows, 36, each still 128 bytes wide because U and V alternate.
  ASSERT_EQ(f0.uv.size(), 128U * 36);
  EXPECT_EQ(f0.y[0], 24 + 120);  // inside the bar
  EXPECT_EQ(f0.y[32], 24);       // past the bar (128 / 8 = 16 columns)
  EXPECT_EQ(f0.y[16], 24 + 44);  // bit 4 of the column set
  EXPECT_EQ(f0.uv[2], 82);       // the second pair's U
  EXPECT_NE(w->frames[1].y, f0.y);
  // Frame numbers wrap around the 24 frames: 25 lands on 1.
  EXPECT_EQ(&workload_frame(*w, 25), &w->frames[1]);
  cancel = true;
  EXPECT_FALSE(cpu_workload(128, 72, cancel));
}

TEST(BenchWorkload, TheCompositorDrawsTheMovingScene) {
  std::atomic<bool> cancel{false};
  auto drawn = compositor_workload(ziroraraz::testing::test_compositor(), 256, 144, cancel);
  ASSERT_TRUE(drawn) << ziroraraz::to_text(drawn.error());
  ASSERT_TRUE(*drawn);
  const auto& w = **drawn;
  ASSERT_EQ(w.frames.size(), 24U);
  EXPECT_EQ(w.frames[0].y.size(), 256U * 144);
  EXPECT_EQ(w.frames[0].uv.size(), 256U * 72);
  EXPECT_NE(w.frames[0].y, w.frames[1].y) << "the layers move";
  cancel = true;
  // A stop is a value that is empty inside, not an error. As an error it would send
  // measure_encoder_candidate on to the processor's frames.
  auto stopped = compositor_workload(ziroraraz::testing::test_compositor(), 256, 144, cancel);
  ASSERT_TRUE(stopped);
  EXPECT_FALSE(*stopped);
}

TEST(BenchPattern, BlueGreenRedRamps) {
  const auto px = bench_pattern_frame(4, 2, 1);
  ASSERT_EQ(px.size(), 4U * 2 * 4);
  // The cast keeps the low byte: 4335 / 4 is 1083, stored as 59. Green below is 1402, stored as
  // 122.
  EXPECT_EQ(px[0], static_cast<std::uint8_t>(4335 / 4));  // blue at (0, 0)
  EXPECT_EQ(px[1], static_cast<std::uint8_t>(11 * 255 / 2));
  EXPECT_EQ(px[2], 29);
  EXPECT_EQ(px[3], 255);
}

TEST(BenchPreset, NamesInAnyCaseUpToFifteenBytes) {
  EXPECT_EQ(parse_x264_preset("UltraFast"), 0);
  EXPECT_EQ(parse_x264_preset("veryslow"), 8);
  EXPECT_EQ(parse_x264_preset("faster"), 3);
  // Short enough to be looked up, but not in the table; the next name has 18 bytes and fails on
  // length.
  EXPECT_FALSE(parse_x264_preset("placebo"));
  EXPECT_FALSE(parse_x264_preset("ultrafastultrafast"));
  // Both values lie below their limits: a rate of 0 becomes 1 and 100 kbps becomes 500.
  const auto s = bench_encoder_settings(kUltrafast, {256, 144, 0}, 100);
  EXPECT_EQ(s.fps_num, 1U);
  EXPECT_EQ(s.kbps, 500U);
  EXPECT_TRUE(s.software);
  EXPECT_EQ(s.preset, 0);
}

TEST(MeasureEncoderCandidate, EncodesRealFramesWithX264) {
  ziroraraz::set_ffmpeg_path("/usr/bin/ffmpeg");
  BenchWorkloadCache cache;
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  // The empty braces give the default sampler: the processor is read from /proc/stat and there is
  // no graphics card reader. That is why cpu_pct is expected below and gpu_pct is not.
  const auto m = measure_encoder_candidate(nullptr, cache, kUltrafast, {256, 144, 30}, 1000, kShort, cancel, {});
  ASSERT_TRUE(m) << m.error().message;
  ASSERT_TRUE(*m);
  const auto& r = **m;
  EXPECT_EQ(r.frames_tested, 12U + 2 + 10);  // throughput, warm-up, at least 10 paced
  EXPECT_GT(r.encode_ms_avg, 0);
  EXPECT_GE(r.encode_ms_p95, r.encode_ms_avg);
  EXPECT_GE(r.encode_ms_max, r.encode_ms_p95);
  EXPECT_DOUBLE_EQ(r.budget_ms, 33.33);
  EXPECT_GT(r.fps_achieved, 0);
  // The rate is limited to 1000 divided by the average; the 0.1 leaves room for rounded figures.
  EXPECT_LE(r.fps_achieved, 1000 / r.encode_ms_avg + 0.1);
  EXPECT_EQ(r.bitrate_kbps, 1000U);
  EXPECT_EQ(r.label, "x264 (ultrafast)");
  EXPECT_FALSE(r.hardware);
  EXPECT_TRUE(r.cpu_pct);
  EXPECT_FALSE(r.gpu_pct);
  EXPECT_FALSE(r.reason.empty());
  // The frames stay in the caller's cache under their size, ready for the next candidate.
  EXPECT_TRUE(cache.contains({256, 144}));
}

TEST(MeasureEncoderCandidate, CancelledGivesNothingAndABrokenEncoderItsLabel) {
  ziroraraz::set_ffmpeg_path("/usr/bin/ffmpeg");
  BenchWorkloadCache cache;
  auto cancel = std::make_shared<std::atomic<bool>>(true);
  const auto stopped = measure_encoder_candidate(nullptr, cache, kUltrafast, {256, 144, 30}, 1000, kShort, cancel, {});
  ASSERT_TRUE(stopped);
  EXPECT_FALSE(*stopped);

  cancel->store(false);
  BenchCandidate broken{"h264_nowhere", "ffmpeg_hardware", "Hardware (FFmpeg)", "h264_nowhere", std::nullopt,
                        EncoderFamily::Nvenc};
  const auto failed = measure_encoder_candidate(nullptr, cache, broken, {256, 144, 30}, 1000, kShort, cancel, {});
  // The unknown encoder may be refused on opening or on a later frame, so either message will do;
  // both must begin with the candidate's label.
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().message.starts_with("Hardware (FFmpeg) failed to start: ") ||
              failed.error().message.starts_with("Hardware (FFmpeg) encode error: "))
      << failed.error().message;
}

}  // namespace
}  // namespace corvalith::studio
