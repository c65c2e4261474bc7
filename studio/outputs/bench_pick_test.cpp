/*
 * Feeds hand-made benchmark results to the pick and to the saved summary, and compares the
 * outcome, including the whole sentence, word for word. The results come from one builder with a
 * fixed bitrate of 8000 kbps, so a lower bitrate in a pick can only come from the upload budget or
 * platform cap in the input. A change to the sentence's wording or rounding has to be made here
 * too.
 */
#include "studio/outputs/bench_pick.hpp"

#include <gtest/gtest.h>

namespace corvalith::studio {
namespace {

// The backend decides the encoder id and the hardware flag, while the label follows the preset
// alone, so a hardware result must be built with no preset to get the hardware label.
AutoConfigCandidate result(std::string backend, std::optional<std::string> preset, std::uint32_t w, std::uint32_t h,
                           std::uint32_t fps, double avg, bool passed) {
  AutoConfigCandidate r;
  r.encoder_backend = backend;
  r.studio_encoder_id = backend == "libx264" ? "obs_x264" : "ffmpeg_hardware";
  r.label = preset ? "x264 (" + *preset + ")" : "NVIDIA NVENC";
  r.hardware = backend != "libx264";
  r.preset = preset;
  r.width = w;
  r.height = h;
  r.fps = fps;
  r.bitrate_kbps = 8000;
  r.encode_ms_avg = avg;
  r.fps_achieved = fps;
  // Fixed, and not derived from avg: this is the "50% headroom" in the expected sentences.
  r.headroom_pct = 50;
  r.passed = passed;
  return r;
}

// The two 1080p60 results tie on size, and the software one comes first in the list, so list order
// can't be what makes hardware win. The 720p result passed as well but is smaller.
TEST(RecommendFromBench, LargestPassedOutputAndHardwareBetweenEquals) {
  const std::vector<AutoConfigCandidate> results{result("libx264", "veryfast", 1920, 1080, 60, 8, true),
                                                 result("h264_nvenc", std::nullopt, 1920, 1080, 60, 4, true),
                                                 result("libx264", "faster", 1280, 720, 60, 5, true)};
  const auto p = recommend_from_bench(results, {});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->encoder, "hardware");
  EXPECT_EQ(p->video_encoder, "h264_nvenc");
  // The picked size equals the default 1920×1080 canvas, so there is nothing to scale.
  EXPECT_FALSE(p->scale);
  EXPECT_EQ(p->why, "NVIDIA NVENC held 1080p60 at 4.0 ms/frame (50% headroom). Targeted 8.0 Mbps at 1080p60 to match encoder headroom.");

  // With the 720p software result alone, the pick differs from the canvas and carries a scale; the
  // preset travels in the encoder settings and no hardware encoder is named.
  const auto sized = recommend_from_bench({results[2]}, {});
  ASSERT_TRUE(sized);
  EXPECT_EQ(sized->encoder, "software");
  EXPECT_FALSE(sized->video_encoder);
  EXPECT_EQ(sized->scale, (std::array<std::uint32_t, 2>{1280, 720}));
  EXPECT_EQ(sized->encoder_settings.at("preset"), json::Value("faster"));

  EXPECT_EQ(recommend_from_bench({}, {}).error().message, "No encoder candidates were tested.");
}

TEST(RecommendFromBench, UploadBudgetStepsTheStreamBitrateDown) {
  const std::vector<AutoConfigCandidate> results{result("h264_nvenc", std::nullopt, 1920, 1080, 60, 4, true)};
  BenchPickInput in;
  // In order: measured upload, platforms sharing it, and the most the stream may take. 15000 is
  // above the 8000 measured with, so nothing is lowered.
  in.upload = {20000, 1, 15000};
  const auto roomy = recommend_from_bench(results, in);
  ASSERT_TRUE(roomy);
  EXPECT_EQ(roomy->video_kbps, 8000U);
  EXPECT_EQ(roomy->limited_by, PickLimit::Balanced);
  EXPECT_EQ(roomy->why, "NVIDIA NVENC held 1080p60 at 4.0 ms/frame (50% headroom). 20.0 Mbps upload measured Targeted 8.0 Mbps at 1080p60 to match encoder headroom.");

  // Now 3750 is below 8000 and becomes the bitrate; with one decimal the sentence shows it as 3.8
  // Mbps.
  in.upload = {10000, 2, 3750};
  const auto tight = recommend_from_bench(results, in);
  ASSERT_TRUE(tight);
  EXPECT_EQ(tight->video_kbps, 3750U);
  EXPECT_EQ(tight->limited_by, PickLimit::Upload);
  EXPECT_EQ(tight->why, "NVIDIA NVENC held 1080p60 at 4.0 ms/frame (50% headroom). 10.0 Mbps upload shared by 2 platforms, stepped bitrate to 3.8 Mbps so upload stays smooth.");

  // A recording sends nothing upstream.
  in.mode = AutoConfigMode::Record;
  // The tight upload budget is still set in the input, so the return to 8000 comes from the mode
  // alone.
  const auto recording = recommend_from_bench(results, in);
  ASSERT_TRUE(recording);
  EXPECT_EQ(recording->video_kbps, 8000U);
  EXPECT_EQ(recording->why, "NVIDIA NVENC held 1080p60 at 4.0 ms/frame (50% headroom). Local recording set to 8.0 Mbps.");
}

TEST(RecommendFromBench, TheStrictestPlatformCapsTheStreamBitrateUnlessTheUploadIsTighter) {
  const std::vector<AutoConfigCandidate> results{result("h264_nvenc", std::nullopt, 1920, 1080, 60, 4, true)};
  const std::string head = "NVIDIA NVENC held 1080p60 at 4.0 ms/frame (50% headroom).";
  const struct {
    UploadBudget upload;
    std::optional<PlatformBitrateCap> cap;
    std::uint32_t kbps;
    PickLimit limit;
    std::string why;
  } cases[] = {
      {{20000, 1, 15000}, PlatformBitrateCap{"Twitch", 6000}, 6000, PickLimit::PlatformCap,
       head + " 20.0 Mbps upload measured, capped bitrate at 6.0 Mbps for Twitch."},
      {{}, PlatformBitrateCap{"Kick", 8000}, 8000, PickLimit::Balanced,
       head + " Targeted 8.0 Mbps at 1080p60 to match encoder headroom."},
      {{10000, 2, 3750}, PlatformBitrateCap{"Twitch", 6000}, 3750, PickLimit::Upload,
       head + " 10.0 Mbps upload shared by 2 platforms, stepped bitrate to 3.8 Mbps so upload stays smooth."},
  };
  // The lowest of the encoder's 8000, the upload limit and the platform cap wins, and the reason
  // names whichever did the lowering. A cap of exactly 8000 lowers nothing, so the second case
  // stays Balanced and its sentence names no platform.
  for (const auto& c : cases) {
    BenchPickInput in;
    in.upload = c.upload;
    in.platform_cap = c.cap;
    const auto pick = recommend_from_bench(results, in);
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->video_kbps, c.kbps) << c.why;
    EXPECT_EQ(pick->limited_by, c.limit) << c.why;
    EXPECT_EQ(pick->why, c.why);
  }
  BenchPickInput recording;
  recording.mode = AutoConfigMode::Record;
  recording.platform_cap = PlatformBitrateCap{"Twitch", 6000};
  EXPECT_EQ(recommend_from_bench(results, recording)->video_kbps, 8000U) << "a recording isn't held to a platform";
}

TEST(StudioBenchFromResults, CapacityFromTheSameEncoderOrTheCurrentOutput) {
  AutoConfigRecommendation pick;
  pick.encoder = "software";
  pick.preset = "veryfast";
  pick.width = 1920;
  pick.height = 1080;
  pick.fps = 60;
  // Nothing usable: the recommended output itself.
  auto none = studio_bench_from_results({result("libx264", "veryfast", 1920, 1080, 60, 20, false)}, pick, "sig", 7);
  // 1920 × 1080 × 60 is 124.416 million pixels a second, rounded to one decimal. The only result
  // failed, so its 20 ms plays no part.
  EXPECT_DOUBLE_EQ(none.max_mpx_s, 124.4);
  EXPECT_TRUE(none.is_software);
  EXPECT_EQ(none.encoder_id, "libx264");
  EXPECT_EQ(none.measured_at, 7);
  EXPECT_EQ(none.host_sig, "sig");
  // 4 ms of a 16.7 ms budget at 720p60: 55.3 Mpx/s × 4.17 × 0.8, capped at 4 × 55.3.
  auto fast = studio_bench_from_results({result("libx264", "veryfast", 1280, 720, 60, 4, true),
                                         result("libx264", "faster", 1920, 1080, 60, 1, true)},
                                        pick, "sig", 7);
  // The 1080p result at 1 ms would give far more, but its preset is "faster" and the pick's is
  // "veryfast", so it must not count.
  EXPECT_DOUBLE_EQ(fast.max_mpx_s, 184.3);
}

}  // namespace
}  // namespace corvalith::studio
