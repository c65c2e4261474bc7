/*
 * Pins down the platform limits, the fitting arithmetic, the output checks and the texts built
 * from them. Most tests run tables of inputs placed right at a boundary, so a shifted comparison
 * shows up as a failing row. Messages are compared word for word, which means that a change of
 * wording has to be made here as well. The last test follows a whole encode through auto_fit.
 */
#include "golive/limits/platform_limits.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "golive/limits/output_checks.hpp"
#include "golive/limits/platform_fit.hpp"

namespace corvalith::golive {
namespace {

using Size = std::pair<std::uint32_t, std::uint32_t>;

TEST(FitEvenSize, FitsTheLongAndShortSidesIntoTheBox) {
  struct Case {
    std::uint32_t w, h, max_long, max_short;
    Size want;
  };
  // The rows cover plain scaling, a 16:10 picture whose height binds (1080 * 1920 / 1200 = 1728),
  // a portrait one that already fits, odd sides rounded down without limits, the smallest size of
  // 2×2, and a larger reduction at equal aspect.
  const Case cases[] = {
      {2560, 1440, 1920, 1080, {1920, 1080}}, {1920, 1200, 1920, 1080, {1728, 1080}},
      {1080, 1920, 1920, 1080, {1080, 1920}}, {1281, 721, kNoLimit, kNoLimit, {1280, 720}},
      {1, 1, kNoLimit, kNoLimit, {2, 2}},      {3840, 2160, 1280, 720, {1280, 720}},
  };
  for (const auto& c : cases) EXPECT_EQ(fit_even_size(c.w, c.h, c.max_long, c.max_short), c.want) << c.w << "x" << c.h;
}

TEST(FitFrameRate, TakesTheHighestDividingRateWithinTheLimit) {
  struct Case {
    std::uint32_t fps, max, want;
  };
  // 144 into 60 skips 72 as too high and lands on 48, and the prime 59 can only drop to 1. A rate
  // of 0 is replaced by 30 or the lower maximum, while a maximum of 0 means no limit.
  const Case cases[] = {{60, 30, 30}, {50, 30, 25}, {144, 60, 48}, {59, 30, 1}, {0, 0, 30}, {0, 24, 24}, {24, 0, 24}};
  for (const auto& c : cases) EXPECT_EQ(fit_frame_rate(c.fps, c.max), c.want) << c.fps << " into " << c.max;
}

TEST(PlatformTexts, LabelsAndNumbersAreWrittenForPeople) {
  EXPECT_EQ(standard_resolution_label(1366, 768, 30), "1366×768@30");
  // Both 852 and 854 wide pictures count as 480p.
  EXPECT_EQ(standard_resolution_label(854, 480, 30), "480p30");
  EXPECT_EQ(format_kbps(6000), "6,000 kbps");
  EXPECT_EQ(format_kbps(800), "800 kbps");
  // The largest 32-bit value needs three commas, which exercises the repeated insertion.
  EXPECT_EQ(format_kbps(4294967295U), "4,294,967,295 kbps");
  EXPECT_EQ(format_mbps(4500), "4.5 Mbps");
  EXPECT_EQ(format_mbps(6000), "6.0 Mbps");
  EXPECT_EQ(format_mbps(15000), "15 Mbps");
  EXPECT_EQ(format_mbps(12400), "12 Mbps");
}

TEST(PlatformStreamLimits, CustomServersAreKnownByTheirBrandOnly) {
  EXPECT_EQ(platform_stream_limits(DestinationKind::Custom, "  InstaGram ", false)->label, "Instagram");
  EXPECT_FALSE(platform_stream_limits(DestinationKind::Custom, "myserver", false));
  EXPECT_FALSE(platform_stream_limits(DestinationKind::Custom, std::nullopt, false));
  // A brand passed along with a known platform kind has no effect.
  EXPECT_EQ(platform_stream_limits(DestinationKind::Youtube, "x", true)->key, "youtube_vertical");
  EXPECT_EQ(platform_stream_limits(DestinationKind::Kick, std::nullopt, false)->overflow, 2);
}

TEST(CheckOutputGeometry, TheFirstFailingStepDecides) {
  using namespace geometry_verdict;
  const Canvas canvas{1920, 1080, 60};
  struct Case {
    OutputQuality q;
    bool vertical;
    std::string want;  // empty: Ok
  };
  // Several rows sit on an edge: 128×72 is the smallest size that passes, 70 is even but too
  // small, 73 is odd, and 499 is one below the lowest bitrate. The 120 fps row would also fail the
  // divisor rule, so its message proves that the comparison with the canvas rate comes first.
  const Case cases[] = {
      {{1280, 720, 30, 4500, VideoCodec::H264}, false, ""},
      {{128, 72, 60, 500, std::nullopt}, false, ""},
      {{70, 128, 60, 4500, std::nullopt}, false, "Resolution must use even dimensions of at least 128×72 (or 72×128)."},
      {{73, 128, 60, 4500, std::nullopt}, false, "Resolution must use even dimensions of at least 128×72 (or 72×128)."},
      {{1080, 1920, 30, 4500, std::nullopt}, true, "Resolution 1080×1920 cannot exceed the 1920×1080 canvas."},
      {{1280, 720, 30, 4500, std::nullopt}, true, "Vertical destinations require portrait dimensions (height > width)."},
      {{1280, 720, 24, 4500, std::nullopt}, false, "FPS (24) must divide canvas FPS (60) evenly."},
      {{1280, 720, 20, 4500, std::nullopt}, false, ""},
      {{1280, 720, 120, 4500, std::nullopt}, false, "FPS (120) cannot exceed canvas FPS (60)."},
      {{1280, 720, 30, 499, std::nullopt}, false, "Bitrate must be between 500 and 60000 kbps."},
      {{1280, 720, 30, 4500, VideoCodec::Vp9}, false, "VP9 is not supported for streaming output."},
  };
  for (const auto& c : cases) {
    const auto v = check_output_geometry(c.q, c.vertical, canvas, std::nullopt, false);
    if (c.want.empty()) {
      EXPECT_TRUE(std::holds_alternative<Ok>(v)) << c.q.width << "x" << c.q.height << "@" << c.q.fps;
    } else {
      ASSERT_TRUE(std::holds_alternative<Invalid>(v)) << c.want;
      EXPECT_EQ(std::get<Invalid>(v).message, c.want);
    }
  }
  const auto fb = platform_stream_limits(DestinationKind::Custom, "facebook", false);
  // 7000 is below Facebook's overall 9000 kbps, so this failure comes from the 720p60 ladder row
  // of 6000.
  const auto over = check_output_geometry({1280, 720, 60, 7000, VideoCodec::H264}, false, canvas, fb, false);
  EXPECT_EQ(std::get<OverPlatformLimit>(over).message, "Facebook accepts at most 6,000 kbps at 1280×720@60 fps.");
  // The same output passes once the caller asks to ignore the platform's limits.
  EXPECT_TRUE(std::holds_alternative<Ok>(check_output_geometry({1280, 720, 60, 7000, VideoCodec::H264}, false, canvas, fb, true)));
  EXPECT_EQ(std::get<OverPlatformLimit>(check_output_geometry({1280, 720, 30, 4000, VideoCodec::Hevc}, false, canvas, fb, false)).message,
            "Facebook does not support HEVC (H.265).");
  PlatformLimits none_taken = *fb;
  none_taken.codecs.clear();
  EXPECT_TRUE(std::holds_alternative<Ok>(check_output_geometry({1280, 720, 30, 4000, std::nullopt}, false, canvas, none_taken, false)))
      << "no codec named passes even an empty list";
}

TEST(TierMaxKbps, TheFirstTierThatReachesThePictureCaps) {
  PlatformLimits l;
  l.max_kbps = 8000;
  // 720p30 matches the first row. 720p60 has the height of that row but exceeds its rate, so it
  // moves on to the second. 1440p60 is above both rows and falls back to max_kbps.
  l.ladder = {{720, 30, 3000}, {1080, 60, 6000}};
  EXPECT_EQ(tier_max_kbps(l, 1280, 720, 30), 3000U);
  EXPECT_EQ(tier_max_kbps(l, 1280, 720, 60), 6000U);
  EXPECT_EQ(tier_max_kbps(l, 2560, 1440, 60), 8000U);
}

TEST(RecommendationNote, SidesAreComparedLongToLongAndSizeComesFirst) {
  const auto twitch = *platform_stream_limits(DestinationKind::Twitch, std::nullopt, false);
  EXPECT_EQ(recommendation_note(2560, 1440, 60, twitch), "Above Twitch's recommended 1080p");
  // The portrait picture is 1920 tall, yet it passes because its long side is held against the
  // recommended long side.
  EXPECT_FALSE(recommendation_note(1080, 1920, 60, twitch));
  EXPECT_FALSE(recommendation_note(1920, 1080, 60, twitch));
  EXPECT_EQ(recommendation_note(1920, 1080, 61, twitch), "Above Twitch's recommended 60 fps");
  // With one recommended side missing the size isn't judged at all, so even 9999×9999 gets only
  // the frame rate note.
  PlatformLimits long_only = twitch;
  long_only.recommended_height.reset();
  EXPECT_EQ(recommendation_note(9999, 9999, 61, long_only), "Above Twitch's recommended 60 fps");
}

TEST(EncoderSettingsBitrate, OnlyANonNegativeIntegerCounts) {
  struct Case {
    const char* json;
    std::uint32_t want;
  };
  // Fractions, negative numbers, strings, a missing key and a non-object all read as 0, while a
  // number too large for 32 bits is held at the maximum.
  const Case cases[] = {{R"({"bitrate":6000})", 6000}, {R"({"bitrate":6000.5})", 0}, {R"({"bitrate":-1})", 0},
                        {R"({"bitrate":"6000"})", 0},  {R"({"other":1})", 0},       {"[6000]", 0},
                        {R"({"bitrate":99999999999})", 4294967295U}};
  for (const auto& c : cases) EXPECT_EQ(encoder_settings_bitrate(json::parse_value(c.json).value()), c.want) << c.json;
}

TEST(PlatformWarnings, CodecKeyframesAndBitrateInThatOrder) {
  // Each value is over its threshold: HEVC isn't taken, 3000 ms exceeds 2250, and 6401 is one
  // above the tolerated 6400.
  const auto twitch = platform_warnings({3000, 6401, VideoCodec::Hevc}, DestinationKind::Twitch, false);
  ASSERT_EQ(twitch.size(), 3U);
  EXPECT_EQ(twitch[0].title, "Twitch requires H.264");
  EXPECT_EQ(twitch[0].text, "Twitch doesn't take HEVC (H.265). Switch to H.264, or turn Twitch off.");
  EXPECT_EQ(twitch[1].title, "Keyframes every 3.0 s (need 2 s)");
  EXPECT_EQ(twitch[2].text, "Over Twitch's 6,000 kbps limit, it may stutter. Lower the bitrate to 5,500 kbps or less.");
  EXPECT_EQ(twitch[2].suggested_kbps, 5500U);
  EXPECT_TRUE(platform_warnings({2000, 6300, VideoCodec::H264}, DestinationKind::Twitch, false).empty());
  // An exempt Twitch stream gets no warnings, although all three values would be too much
  // otherwise.
  EXPECT_TRUE(platform_warnings({9000, 9000, VideoCodec::Av1}, DestinationKind::Twitch, true).empty());
  // 4250 ms is exactly YouTube's 4 s plus the tolerance, so it still passes.
  EXPECT_TRUE(platform_warnings({4250, 9000, VideoCodec::Av1}, DestinationKind::Youtube, false).empty());
  EXPECT_EQ(platform_warnings({2000, 9000, std::nullopt}, DestinationKind::Kick, false).at(0).text,
            "Over Kick's 8,000 kbps limit, Kick cuts it off. Lower the bitrate to 7,500 kbps or less.");
}

TEST(UploadSummary, SaysHowManyPlatformsTheUploadCarries) {
  // Keeping 20 % free leaves 8000 kbps. The first 6000 fits and the second doesn't, and sharing
  // 8000 between two gives the suggested 4.0 Mbps each.
  const auto s = upload_summary(10000, {6000, 6000}, 20);
  EXPECT_EQ(s.text, "Upload 10 Mbps, 12 Mbps needed. Send 1 platform, or lower the bitrate to about 4.0 Mbps each.");
  EXPECT_EQ(s.fit_count, 1U);
  EXPECT_FALSE(s.fits);
  EXPECT_EQ(upload_summary(10000, {6000}, 20).text, "Your upload is 10 Mbps. 1 platform fits, using 6.0 Mbps.");
  EXPECT_EQ(upload_summary(10000, {}, 20).text, "Your upload is 10 Mbps. Turn on a platform to check it.");
  // 95 is lowered to 90, which leaves about 100 kbps of the 1000.
  EXPECT_EQ(upload_summary(1000, {6000, 6000}, 95).text, "Upload 1.0 Mbps, 12 Mbps needed. Lower the bitrate to about 0.1 Mbps.")
      << "at most 90 % is kept free";
}

TEST(AutoFit, FitsTheMainEncodeToThePlatformAndSaysHow) {
  // Size, bitrate and codec all exceed what Kick takes, so each shows up in the note. Frame rate,
  // keyframes and audio are within the limits and have to come through unchanged.
  const EncodeSettings main{.canvas_width = 2560, .canvas_height = 1440, .canvas_fps = 60, .width = 2560,
                            .height = 1440, .fps = 60, .kbps = 9000, .codec = VideoCodec::Hevc, .keyframe_s = 2,
                            .audio_kbps = 320};
  const auto kick = platform_stream_limits(DestinationKind::Kick, std::nullopt, false);
  const auto fit = auto_fit(main, kick, SameAsMain{}, false);
  ASSERT_TRUE(fit);
  EXPECT_EQ(fit->settings.width, 1920U);
  EXPECT_EQ(fit->settings.height, 1080U);
  EXPECT_EQ(fit->settings.kbps, 8000U);
  EXPECT_EQ(fit->settings.codec, VideoCodec::H264);
  EXPECT_TRUE(fit->settings.cbr);
  EXPECT_TRUE(fit->separate_encode);
  ASSERT_TRUE(fit->note);
  EXPECT_EQ(fit->note->title, "Auto-fit: 1080p60 · 8 Mbps");
  EXPECT_EQ(fit->note->text, "Kick accepts up to 1080p60 / 8 Mbps / H.264. Encoded separately so your main stream keeps its quality.");

  const EncodeSettings fine{.canvas_width = 1920, .canvas_height = 1080, .canvas_fps = 60, .width = 1920,
                            .height = 1080, .fps = 60, .kbps = 6000, .codec = VideoCodec::H264, .keyframe_s = 2,
                            .audio_kbps = 160, .cbr = true};
  const auto same = auto_fit(fine, kick, SameAsMain{}, false);
  ASSERT_TRUE(same);
  EXPECT_FALSE(same->note) << "a main encode within the limits stands";
  EXPECT_FALSE(same->separate_encode);
  // Default settings have zero dimensions, which auto_fit refuses before it looks at the platform.
  EXPECT_FALSE(auto_fit(EncodeSettings{}, kick, SameAsMain{}, false));
  // The 9000 kbps that was lowered to 8000 for the main encode above is an error when the
  // destination asks for it itself.
  const auto own = auto_fit(fine, kick, CustomQuality{1280, 720, 30, 9000, std::nullopt}, false);
  ASSERT_FALSE(own);
  EXPECT_EQ(own.error(), "Kick accepts at most 8,000 kbps at 1280×720@30 fps.");
}

}  // namespace
}  // namespace corvalith::golive
