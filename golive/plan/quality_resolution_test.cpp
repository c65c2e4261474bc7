/*
 * These tests pin the numbers that come out when a requested or canvas quality is fitted to a
 * canvas and to a platform's limits. They work from the inside out: first the fitting of one
 * custom request, then the light encode, then the full resolution of a destination row, which
 * picks between those rules. Each test builds a canvas with the shared helper, changes the few
 * fields it is about and compares the fitted result. No state is shared, so the tests can run in
 * any order.
 */
#include "golive/plan/quality_resolution.hpp"

#include <gtest/gtest.h>

namespace corvalith::golive {
namespace {

// The encode gets the same size and rate as the canvas, so a test starts from a picture that fills
// its canvas. Keyframe interval, codec and flags keep their defaults; tests that need others set
// them on the returned profile.
CanvasProfile profile(std::uint32_t w, std::uint32_t h, std::uint32_t fps, std::uint32_t kbps,
                      DestinationCanvas canvas = DestinationCanvas::Main) {
  return {.canvas_width = w, .canvas_height = h, .canvas_fps = fps,
          .quality = {.width = w, .height = h, .fps = fps, .kbps = kbps, .canvas = canvas}};
}

TEST(FitCustomQualityTest, RequestsAreBroughtInsideTheCanvas) {
  struct Case {
    CustomQuality request;
    CanvasProfile canvas;
    CustomQuality want;
  };
  const auto hd60 = profile(1920, 1080, 60, 6000);
  // Frame rates land on the highest divisor of the canvas rate that isn't above the request: 60
  // has 20 below 25, and 50 has 25 below 30. A rate of 0 means the canvas's own. A size that is
  // too small, or lies the wrong way for the canvas, becomes the whole canvas instead of being
  // stretched; odd sizes such as 1281x721 come out even.
  const Case cases[] = {
      {{3840, 2160, 60, 20000}, hd60, {1920, 1080, 60, 20000}},  // scaled down, aspect kept
      {{100, 100, 60, 4000}, hd60, {1920, 1080, 60, 4000}},      // longer side below 128
      {{1280, 64, 60, 4000}, hd60, {1920, 1080, 60, 4000}},      // shorter side below 72
      {{1280, 720, 25, 4000}, hd60, {1280, 720, 20, 4000}},       // a rate 60 divides
      {{1280, 720, 0, 4000}, hd60, {1280, 720, 60, 4000}},
      {{1280, 720, 30, 4000}, profile(1280, 720, 50, 4000), {1280, 720, 25, 4000}},
      {{1280, 720, 30, 100}, hd60, {1280, 720, 30, 500}},
      {{1280, 720, 30, 90000}, hd60, {1280, 720, 30, 60000}},
      {{1281, 721, 30, 3000, VideoCodec::Vp9}, hd60, {1280, 720, 30, 3000, std::nullopt}},
      {{1280, 720, 30, 3000}, profile(1080, 1920, 30, 4000, DestinationCanvas::Vertical), {1080, 1920, 30, 3000}},
  };
  for (const auto& c : cases) {
    // With no limits passed, only the canvas and the 500 to 60,000 kbps range shape the result,
    // which is why 20,000 kbps survives on a 6,000 kbps canvas.
    const auto got = fit_custom_quality(c.request, c.canvas, std::nullopt, false);
    EXPECT_EQ(got, c.want) << c.request.width << "x" << c.request.height << "@" << c.request.fps;
  }
}

TEST(FitCustomQualityTest, LimitsLowerSizeRateBitrateAndCodec) {
  const auto kick = platform_stream_limits(DestinationKind::Kick, std::nullopt, false);
  // Canvas and request are both 2160p120, so the canvas lowers nothing and every change in the
  // result comes from the platform's limits.
  const auto got = fit_custom_quality({3840, 2160, 120, 20000, VideoCodec::Hevc}, profile(3840, 2160, 120, 20000), kick,
                                      false);
  EXPECT_EQ(got, (CustomQuality{1920, 1080, 60, 8000, VideoCodec::H264}));
  // The same limits with the ignore flag set: the 20,000 kbps request passes through instead of
  // dropping to 8,000.
  EXPECT_EQ(fit_custom_quality({3840, 2160, 120, 20000}, profile(3840, 2160, 120, 20000), kick, true).kbps, 20000U);
}

TEST(LightQualityTest, AtMost720LinesAndThreeMegabits) {
  struct Case {
    CanvasProfile canvas;
    std::uint32_t width, height, kbps;
  };
  // The 720 lines count as height, also for a vertical canvas: 1080x1920 scales to 720 high and
  // 405 wide, and 405 becomes the even 404. A smaller canvas isn't scaled up, and its 800 kbps is
  // kept because it lies between 500 and 3,000; 400 is raised to the floor.
  const Case cases[] = {
      {profile(1920, 1080, 30, 6000), 1280, 720, 3000},
      {profile(3840, 2160, 30, 20000), 1280, 720, 3000},
      {profile(1080, 1920, 30, 6000), 404, 720, 3000},
      {profile(640, 360, 30, 800), 640, 360, 800},
      {profile(1280, 720, 30, 400), 1280, 720, 500},
  };
  for (const auto& c : cases) {
    const auto q = light_quality(c.canvas, false);
    EXPECT_EQ(q.width, c.width);
    EXPECT_EQ(q.height, c.height);
    EXPECT_EQ(q.kbps, c.kbps);
    EXPECT_EQ(q.codec, VideoCodec::H264);
  }
  // The light encode doesn't inherit the canvas's codec or its long keyframe interval: AV1 becomes
  // H.264 and 4 s becomes 2 s.
  auto av1 = profile(1920, 1080, 30, 6000);
  av1.quality.codec = VideoCodec::Av1;
  av1.quality.keyframe_s = 4;
  const auto q = light_quality(av1, true);
  EXPECT_EQ(q.codec, VideoCodec::H264);
  EXPECT_EQ(q.keyframe_s, 2U);
  EXPECT_TRUE(q.flag_c) << "a WebRTC server takes no B-frames";
}

TEST(ResolveDestinationQualityTest, ACutVerticalPictureIsTheCanvasWhateverWasAsked) {
  const PlanDestination row{.quality = CustomQuality{720, 1280, 30, 2000}, .vertical = true,
                            .kind = DestinationKind::Youtube};
  const auto canvas = profile(1080, 1920, 30, 4500, DestinationCanvas::Vertical);
  // The third argument says the vertical picture is cut from the main one. The row's own 720x1280
  // request is then passed over, and no limits are reported even though the row names a platform.
  const auto got = resolve_destination_quality(row, canvas, true, false);
  EXPECT_EQ(got.quality, canvas_quality(canvas));
  EXPECT_FALSE(got.cap);
  EXPECT_FALSE(got.limits);
}

TEST(ResolveDestinationQualityTest, AnSrtServerTakesAnyRequestScaledIntoTheCanvas) {
  // Only the size is held to the canvas here. The bitrate stays at 20,000 although the canvas
  // itself encodes at 6,000, because this transport has no limits to lower it.
  const PlanDestination row{.quality = CustomQuality{3840, 2160, 60, 20000}, .transport = DirectKind::Srt};
  const auto got = resolve_destination_quality(row, profile(1920, 1080, 60, 6000), false, false);
  EXPECT_EQ(got.quality.width, 1920U);
  EXPECT_EQ(got.quality.height, 1080U);
  EXPECT_EQ(got.quality.kbps, 20000U);
  EXPECT_FALSE(got.limits);
}

TEST(ResolveDestinationQualityTest, APlatformFitsTheCanvasQualityWithACap) {
  const PlanDestination row{.kind = DestinationKind::Twitch};
  auto canvas = profile(1920, 1080, 60, 8000);
  // The row asks for nothing of its own, so the canvas's 8,000 kbps is what gets fitted. Lowering
  // it to 6,000 means the canvas encode can't serve this row, hence the separate encode and the
  // cap that explains it.
  const auto got = resolve_destination_quality(row, canvas, false, false);
  EXPECT_EQ(got.quality.kbps, 6000U);
  EXPECT_TRUE(got.auto_fitted);
  EXPECT_TRUE(got.separate_encode);
  ASSERT_TRUE(got.cap);
  EXPECT_TRUE(got.cap->summary.starts_with("Auto-fit: ")) << got.cap->summary;
  // Ignoring the limits gives back the canvas quality unchanged.
  EXPECT_EQ(resolve_destination_quality(row, canvas, false, true).quality, canvas_quality(canvas));
}

TEST(ResolveDestinationQualityTest, AWebRtcServerKeepsItsRulesWithLimitsIgnored) {
  const PlanDestination row{.kind = DestinationKind::Custom, .transport = DirectKind::Whip};
  auto canvas = profile(1920, 1080, 30, 6000);
  canvas.quality.keyframe_s = 4;
  // The last argument asks for limits to be ignored, yet 4 s still becomes 2 s: these are rules of
  // the transport and not of a service, so the flag doesn't lift them.
  const auto got = resolve_destination_quality(row, canvas, false, true);
  EXPECT_EQ(got.quality.keyframe_s, 2U);
  EXPECT_TRUE(got.quality.flag_c);
}

TEST(ResolveDestinationQualityTest, AnUnusableRequestFallsBackToAFittedOne) {
  // Kick takes no 4K and no HEVC: the request is fitted again rather than dropped.
  const PlanDestination row{.quality = CustomQuality{3840, 2160, 60, 20000, VideoCodec::Hevc},
                            .kind = DestinationKind::Kick};
  // The canvas is 2160p60 like the request, so the drop to 1080p, 8,000 kbps and H.264 can only
  // come from the platform.
  const auto got = resolve_destination_quality(row, profile(3840, 2160, 60, 20000), false, false);
  EXPECT_EQ(got.quality.width, 1920U);
  EXPECT_EQ(got.quality.kbps, 8000U);
  EXPECT_EQ(got.quality.codec, VideoCodec::H264);
}

}  // namespace
}  // namespace corvalith::golive
