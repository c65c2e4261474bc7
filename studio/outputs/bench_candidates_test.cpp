/*
 * Compares whole ladders with expected lists, and checks encoder order, labels and families
 * through candidates_from_options, so no result depends on the hardware of the machine.
 * encoder_candidates is called just with the flag already set, where it returns before the probe.
 */
#include "studio/outputs/bench_candidates.hpp"

#include <gtest/gtest.h>

namespace corvalith::studio {
namespace {

TEST(BenchRungLadder, LargestFirstWithoutRepeats) {
  struct Case {
    std::uint32_t w, h, fps;
    bool four_k;
    std::vector<BenchRung> want;
  };
  // The 3840x2160 canvas comes twice to show the cap: without 4K its ladder starts at 1080. 852 is
  // 853.3 rounded and evened down, and 100x50 ends as a single rung because its raised short side,
  // 72, is below the other targets.
  const Case cases[] = {
      {1920, 1080, 60, false, {{1920, 1080, 60}, {1280, 720, 60}, {1280, 720, 30}, {852, 480, 30}}},
      {1920, 1080, 30, false, {{1920, 1080, 30}, {1280, 720, 30}, {852, 480, 30}}},
      {3840, 2160, 60, true,
       {{3840, 2160, 60}, {2560, 1440, 60}, {1920, 1080, 60}, {1280, 720, 60}, {1280, 720, 30}, {852, 480, 30}}},
      {3840, 2160, 60, false, {{1920, 1080, 60}, {1280, 720, 60}, {1280, 720, 30}, {852, 480, 30}}},
      {1080, 1920, 30, false, {{1080, 1920, 30}, {720, 1280, 30}, {480, 852, 30}}},
      {100, 50, 30, false, {{128, 72, 30}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bench_rung_ladder(c.w, c.h, c.fps, c.four_k), c.want) << c.w << "x" << c.h << "@" << c.fps;
  }
}

TEST(EncoderCandidates, HardwareFirstThenTheFourPresets) {
  const auto none = candidates_from_options(std::nullopt, true);
  ASSERT_EQ(none.size(), 4U);
  std::vector<std::string> labels;
  for (const auto& c : none) labels.push_back(c.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"x264 (faster)", "x264 (veryfast)", "x264 (superfast)", "x264 (ultrafast)"}));
  EXPECT_EQ(none[0].studio_encoder_id, "obs_x264");
  EXPECT_FALSE(is_hardware(none[0]));

  const auto qsv = candidates_from_options(std::string("h264_qsv"), false);
  ASSERT_EQ(qsv.size(), 1U);
  EXPECT_EQ(qsv[0].label, "Intel Quick Sync");
  EXPECT_EQ(qsv[0].family, EncoderFamily::Qsv);
  EXPECT_EQ(qsv[0].studio_encoder_id, "ffmpeg_hardware");
  EXPECT_FALSE(qsv[0].preset);

  // An unlisted name still comes first and counts as hardware; five is that entry plus the four
  // presets.
  const auto other = candidates_from_options(std::string("hevc_vaapi"), true);
  ASSERT_EQ(other.size(), 5U);
  EXPECT_EQ(other[0].label, "Hardware (FFmpeg)");
  EXPECT_EQ(other[0].family, EncoderFamily::Nvenc);
  EXPECT_TRUE(is_hardware(other[0]));
  EXPECT_TRUE(candidates_from_options(std::nullopt, false).empty());
}

TEST(EncoderCandidates, NoneOnceCancelled) {
  std::atomic<bool> cancel{true};
  EXPECT_TRUE(encoder_candidates(cancel).empty());
}

}  // namespace
}  // namespace corvalith::studio
