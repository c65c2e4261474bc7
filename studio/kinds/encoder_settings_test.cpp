/*
 * Pins down how an encoder choice becomes engine parameters, and which choices are refused or only
 * noted. The first test walks quality, frame rate, bitrate, rate control and x264 options through
 * encoder_params. The second feeds check_encoder_support fixed answers about FFmpeg, so its
 * results don't depend on the machine, then checks the notes and the page's option list.
 */
#include "studio/kinds/encoder_settings.hpp"

#include <gtest/gtest.h>

#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;

TEST(EncoderParams, TheChoiceBecomesTheEngineEncodersParameters) {
  // Upper case in the name and profile must not matter, and 60 lies past the end of the scale, so
  // 51 is expected.
  EncoderChoice x264{.encoder = "OBS_X264", .profile = "Main", .quality = 60};
  auto p = encoder_params(x264, 1280, 720, 30, true);
  EXPECT_EQ(p.rate_control, 4);
  EXPECT_EQ(p.x264_quality, 51);
  EXPECT_EQ(p.fps_num, 30000U);
  EXPECT_EQ(p.fps_den, 1001U);
  EXPECT_EQ(p.profile, 1);

  struct Quality {
    std::uint32_t q;
    float fraction;
  };
  // The middle case shows the integer division: 2300 / 51 is 45, hence 0.55 and not 0.549. The
  // others are the two ends of the scale.
  for (const auto& c : {Quality{23, 0.55F}, Quality{0, 1.0F}, Quality{51, 0.0F}}) {
    EncoderChoice hw{.encoder = "ffmpeg_hardware", .quality = c.q, .hw_flag = true};
    const auto h = encoder_params(hw, 2, 2, 0, false);
    EXPECT_EQ(h.rate_control, 3);
    EXPECT_FLOAT_EQ(h.quality_fraction, c.fraction) << c.q;
    EXPECT_EQ(h.fps_num, 1U);
    EXPECT_TRUE(h.hw_option);
  }
  // The floor of 100 from both sides: 101 passes unchanged, 0 is raised.
  for (const auto& [kbps, want] : {std::pair{100U, 100U}, {101U, 101U}, {0U, 100U}}) {
    EXPECT_EQ(encoder_params({.encoder = "obs_x264", .video_kbps = kbps}, 2, 2, 30, false).bitrate_kbps, want);
  }
  EXPECT_EQ(encoder_params({.encoder = "x", .mode_flag_a = true, .vbr = true}, 2, 2, 30, false).rate_control, 2);
  EXPECT_EQ(encoder_params({.encoder = "x", .vbr = true}, 2, 2, 30, false).rate_control, 1);

  // The preset matches despite its capitals and stands third in the table, index 2. The tune is a
  // number, not text, so it counts as not found.
  EncoderChoice options{.encoder = "obs_x264", .encoder_settings = parse(R"({"preset":"VeryFast","tune":1})")};
  p = encoder_params(options, 2, 2, 30, false);
  EXPECT_TRUE(p.has_preset);
  EXPECT_EQ(p.preset, 2);
  EXPECT_FALSE(p.has_tune);
  // The same stored options are ignored once the encoder isn't x264.
  options.encoder = "ffmpeg_hardware";
  EXPECT_FALSE(encoder_params(options, 2, 2, 30, false).has_preset);
}

TEST(EncoderParams, WhatTheOwnEngineRefusesAndLeavesOut) {
  const EncoderSupport none{[] { return false; }, [] { return false; }};
  const EncoderSupport all{[] { return true; }, [] { return true; }};
  const std::string prefix = "Corvalith's own engine doesn't do ";
  EXPECT_EQ(check_encoder_support("obs_x264", none).value_or("").substr(prefix.size(), 4), "x264");
  EXPECT_FALSE(check_encoder_support("obs_x264", all));
  for (const auto* family : {"av1_nvenc", "obs_aom", "svt_av1", "prores_ks"}) {
    EXPECT_EQ(check_encoder_support(family, all),
              prefix + "this encoder (ours is H.264 or HEVC on the Mac's hardware) yet.") << family;
  }
  EXPECT_EQ(check_encoder_support("jim_HEVC_nvenc", all), prefix + "HEVC on this system (ours does H.264 here so far) yet.");
  // One name that meets two refusals shows their order: the missing FFmpeg is reported first, HEVC
  // only when FFmpeg is present.
  EXPECT_EQ(check_encoder_support("x264_hevc", none).value_or("").substr(prefix.size(), 4), "x264");
  EXPECT_EQ(check_encoder_support("x264_hevc", all).value_or("").substr(prefix.size(), 4), "HEVC");
  EXPECT_EQ(check_encoder_support("ffmpeg_hardware", {[] { return true; }, [] { return false; }}),
            prefix + "this system without a working FFmpeg H.264 encoder yet.");

  EncoderChoice c{.encoder = "obs_x264", .encoder_settings = parse(R"({"tune":"film","preset":"fast"})")};
  // The note lists preset before tune although the text has them the other way round: it follows
  // the object's own key order.
  EXPECT_EQ(unsupported_extras(c, "  movflags=faststart \n"),
            (std::vector<std::string>{"the encoder's own options (preset, tune)", "the muxer settings (movflags=faststart)"}));
  EXPECT_TRUE(unsupported_extras({.encoder = "x"}, "   ").empty());

  EXPECT_TRUE(encoder_option_list("ffmpeg_hardware").empty());
  const auto x264 = encoder_option_list("obs_x264");
  ASSERT_EQ(x264.size(), 2U);
  EXPECT_EQ(x264[0]["key"], "preset");
  EXPECT_EQ(x264[0]["default"], "veryfast");
  EXPECT_EQ(x264[0]["choices"].size(), 9U);
  EXPECT_EQ(x264[1]["default"], "");
  EXPECT_EQ(x264[1]["values"], x264[1]["choices"]);
}

}  // namespace
}  // namespace corvalith::studio
