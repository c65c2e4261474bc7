/*
 * Checks the track count, the budget check and the conversion of outputs by calling them directly
 * on small inputs. The helpers build a profile, an input with a single Twitch destination and an
 * output with JSON settings, and the tests then change the values they are about. Budgets are
 * given as a number of sessions, so the expected counts can be worked out by hand.
 */
#include "golive/plan/twitch_eb_tracks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::golive {
namespace {

// Canvas and quality share one size, so the height passed here decides which ladder steps are
// offered.
CanvasProfile profile(std::uint32_t w, std::uint32_t h, std::uint32_t fps, std::uint32_t kbps) {
  return {.canvas_width = w, .canvas_height = h, .canvas_fps = fps,
          .quality = {.width = w, .height = h, .fps = fps, .kbps = kbps}};
}

// `enhanced` is the switch under test: without it no group carries versions and the track count is
// none.
PlanInput twitch_input(bool enhanced, CanvasProfile main = profile(1920, 1080, 30, 6000)) {
  PlanDestination t{.id = "t", .platform_label = "Twitch", .enabled_now = true, .can_start = true,
                    .enhanced = enhanced, .kind = DestinationKind::Twitch};
  return {.destinations = {t}, .main_profile = main};
}

// Settings come as JSON text so that a test can pass a wrong type, such as a list or a bitrate in
// quotes.
twitch_eb::Encode output(std::uint32_t w, std::uint32_t h, std::string settings = "{}", std::string type = "obs_x264") {
  return {.type = std::move(type), .width = w, .height = h, .settings = json::parse_value(settings).value()};
}

TEST(TwitchEbTracksTest, TracksAreWhatThePlanKeepsForTheEnhancedDestination) {
  EXPECT_FALSE(plan_twitch_eb_tracks(twitch_input(false)));

  // A 1080p picture offers all four versions; three sessions keep two of them.
  auto in = twitch_input(true);
  in.budget = {.max_sessions = 3, .source = BudgetSource::HwDefault};
  // The main video is counted too, so two kept versions give 3.
  EXPECT_EQ(plan_twitch_eb_tracks(in), 3U);
  in.budget = {};
  EXPECT_EQ(plan_twitch_eb_tracks(in), 5U);

  // A 720p picture has only the three lower rungs.
  EXPECT_EQ(plan_twitch_eb_tracks(twitch_input(true, profile(1280, 720, 30, 4000))), 4U);
  // No ladder step is below 240, so the main video is all that is left.
  EXPECT_EQ(plan_twitch_eb_tracks(twitch_input(true, profile(426, 240, 30, 800))), 1U);

  // The Studio's own outputs are set aside: the probe starts from the profile fitted to 1080p.
  auto from_outputs = twitch_input(true, profile(1280, 720, 30, 4000));
  // If this 240-high quality were used the count would be 1. The 720p profile leaves three steps
  // below it and gives 4.
  from_outputs.main_encode = MainEncode{.quality = {.width = 426, .height = 240, .fps = 30, .kbps = 400},
                                        .from_output_settings = true};
  EXPECT_EQ(plan_twitch_eb_tracks(from_outputs), 4U);
  // Without the mark the same quality becomes the base of the probe, and no step is lower than it.
  from_outputs.main_encode->from_output_settings = false;
  EXPECT_EQ(plan_twitch_eb_tracks(from_outputs), 1U);
}

TEST(TwitchEbTracksTest, AskedVersionsFitOnlyWhenThePlanStaysWithinTheBudget) {
  auto in = twitch_input(true);
  in.budget = {.max_sessions = 2, .source = BudgetSource::HwDefault};
  const auto main = canvas_quality(in.main_profile);
  // Two versions and the main video need three encodes, one more than the two sessions.
  const MainEncode two{.renditions = {{1280, 720, 3000}, {852, 480, 1500}}, .quality = main,
                       .from_output_settings = true};
  EXPECT_FALSE(plan_with_twitch_eb(in, two));
  const MainEncode one{.renditions = {{1280, 720, 3000}}, .quality = main, .from_output_settings = true};
  EXPECT_TRUE(plan_with_twitch_eb(in, one));

  // Nothing extra asked fits even on a computer the plan already overfills.
  in.budget = {.max_sessions = 0, .source = BudgetSource::HwDefault};
  // Goes through the early return for empty versions, before the budget is looked at.
  EXPECT_TRUE(plan_with_twitch_eb(in, MainEncode{.quality = main}));
}

TEST(TwitchEbTracksTest, RenditionsAreTheLowerEvenOutputsAfterTheFirst) {
  // 853 is odd and the second 1080 is not lower than the main, so both drop out. 100 kbps, the
  // quoted "900" and the missing bitrate each end at 300. 320x180 would qualify, but four are
  // already kept by then.
  const std::vector<twitch_eb::Encode> outputs{
      output(1920, 1080), output(1280, 720, R"({"bitrate":2500})"), output(853, 480), output(1920, 1080),
      output(640, 360, R"({"bitrate":100})"), output(426, 240, R"({"bitrate":"900"})"), output(256, 144),
      output(320, 180)};
  EXPECT_EQ(renditions_from_outputs(outputs, 1080),
            (std::vector<RenditionStep>{{1280, 720, 2500}, {640, 360, 300}, {426, 240, 300}, {256, 144, 300}}));
  // The sole output is the main one, so it doesn't become a version although 720 is below 1080.
  EXPECT_TRUE(renditions_from_outputs({output(1280, 720)}, 1080).empty());
}

TEST(TwitchEbTracksTest, TheFirstOutputIsTheMainEncode) {
  auto main = profile(1920, 1080, 60, 9000);
  main.quality.audio_kbps = 128;
  main.quality.flag_a = 3;
  main.no_bframes = true;
  EXPECT_FALSE(studio_encode_profile({}, main));

  // Odd sides show the rounding down to 1280x720. 8000 kbps is above the 6000 cap and must stay,
  // since the cap applies to the fallback alone.
  auto first = output(1281, 721, R"({"bitrate":8000,"keyint_sec":4})", "jim_NVENC");
  first.framerate = twitch_eb::Fps{60000, 1001};
  const auto made = studio_encode_profile({first, output(852, 480, R"({"bitrate":1500})")}, main);
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->from_output_settings);
  EXPECT_EQ(made->renditions, (std::vector<RenditionStep>{{852, 480, 1500}}));
  EXPECT_EQ(made->quality, (EncodeQuality{.width = 1280, .height = 720, .fps = 59, .kbps = 8000, .keyframe_s = 4,
                                          .audio_kbps = 128, .codec = VideoCodec::H264, .flag_a = 3,
                                          .flag_b = false, .flag_c = true}));

  struct Case {
    std::string type;
    std::string settings;
    std::optional<twitch_eb::Fps> fps;
    VideoCodec codec;
    std::uint32_t kbps, keyframe_s, frames;
  };
  // A bitrate that is 0, quoted, absent or negative falls back to the smaller of 9000 and 6000. A
  // keyframe interval of 0, 1.5 or none becomes 2. The rate is the canvas's 60 without a
  // framerate, 30 for 30/0 and 1 for 0/1.
  const std::vector<Case> cases{
      {"obs_H265_amf", R"({"bitrate":0})", std::nullopt, VideoCodec::Hevc, 6000, 2, 60},
      {"av1_over_h264", R"({"bitrate":"8000","keyint_sec":0})", twitch_eb::Fps{30, 0}, VideoCodec::Av1, 6000, 2, 30},
      {"obs_X264", "[]", twitch_eb::Fps{0, 1}, VideoCodec::H264, 6000, 2, 1},
      {"ffmpeg_hevc_vaapi", R"({"bitrate":-5,"keyint_sec":1.5})", std::nullopt, VideoCodec::Hevc, 6000, 2, 60},
  };
  for (const auto& c : cases) {
    auto o = output(1920, 1080, c.settings, c.type);
    o.framerate = c.fps;
    const auto q = studio_encode_profile({o}, main)->quality;
    EXPECT_EQ(q.codec, c.codec) << c.type;
    EXPECT_EQ(q.kbps, c.kbps) << c.type;
    EXPECT_EQ(q.keyframe_s, c.keyframe_s) << c.type;
    EXPECT_EQ(q.fps, c.frames) << c.type;
  }
}

}  // namespace
}  // namespace corvalith::golive
