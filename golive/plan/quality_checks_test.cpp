/*
 * Pins down what the quality checks answer, mostly by comparing whole refusal texts. Small
 * builders make a destination and a custom quality, and each outcome is flattened into one string,
 * so a table row can state the result in full. Some rows break more than one rule at once, which
 * fixes the order in which the checks speak. The light quality is tested by its bounds and by the
 * conditions that take it away.
 */
#include "golive/plan/quality_checks.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace corvalith::golive {
namespace {

// Canvas, enhanced and light keep their defaults here; a test that needs another value sets it on
// the returned object.
DestinationConfig destination(DestinationKind kind, std::optional<std::string> url = std::nullopt) {
  DestinationConfig d;
  d.id = "d";
  d.kind = kind;
  d.enabled = true;
  d.url = std::move(url);
  return d;
}

// With the codec left out the quality names no codec at all, so the codec refusals for HEVC, AV1
// and VP9 don't come into play.
CustomQuality custom(std::uint32_t w, std::uint32_t h, std::uint32_t fps, std::uint32_t kbps,
                     std::optional<VideoCodec> codec = std::nullopt) {
  return {w, h, fps, kbps, codec};
}

// An invalid refusal shows no code, since it carries the message alone. The hint is left out of
// the text, so a test that cares about it must compare it separately.
std::string said(const std::optional<QualityRefusal>& r) {
  if (!r) return "allowed";
  return (r->invalid ? "invalid: " : r->code + ": ") + r->message;
}

// The SRT destination with Enhanced Broadcasting on meets two locks, and the direct server text
// must win. Asking for the same as main passes even there.
TEST(DestinationQualityLocked, SameAsMainIsNeverLockedAndTheFirstLockWins) {
  auto enhanced_srt = destination(DestinationKind::Twitch, "srt://relay.example:9000");
  enhanced_srt.enhanced = true;
  auto enhanced = destination(DestinationKind::Twitch);
  enhanced.enhanced = true;
  auto vertical = destination(DestinationKind::Youtube);
  vertical.canvas = DestinationCanvas::Vertical;
  struct Case {
    DestinationConfig d;
    DestinationQuality q;
    bool cut;
    std::string want;
  };
  const std::string direct = "golive_quality_locked: SRT, RIST and WebRTC servers get the full stream from the Studio.";
  // Both Custom rows differ only in their address: the WHIP one counts as a direct server and is
  // locked, the RTMP one is allowed. The vertical pair differs only in the cut flag.
  const Case cases[] = {
      {enhanced_srt, SameAsMain{}, true, "allowed"},
      {enhanced_srt, custom(1280, 720, 30, 3000), true, direct},
      {destination(DestinationKind::Custom, "https://whip.example/whip/1"), custom(1280, 720, 30, 3000), false, direct},
      {enhanced, custom(1280, 720, 30, 3000), false,
       "golive_quality_locked: Turn off Twitch Enhanced Broadcasting before choosing a custom quality."},
      {vertical, custom(720, 1280, 30, 3000), true,
       "golive_quality_locked: Custom vertical quality requires a Vertical scene source instead of Cut-from-stream."},
      {vertical, custom(720, 1280, 30, 3000), false, "allowed"},
      {destination(DestinationKind::Custom, "rtmp://a.example/live"), custom(1280, 720, 30, 3000), false, "allowed"},
  };
  for (const auto& c : cases) EXPECT_EQ(said(destination_quality_locked(c.d, c.q, c.cut)), c.want) << c.want;
}

// The row with AV1 at a width of 99999 breaks the codec rule and the size rule, and must report
// the codec. Ignoring service limits is tried with a quality that is allowed anyway.
TEST(ValidateCustomQuality, CodecFirstThenTheCanvasThenThePlatform) {
  const VideoProfile output;  // 1920 by 1080 at 30
  auto vertical = destination(DestinationKind::Custom, "rtmp://a.example/live");
  vertical.canvas = DestinationCanvas::Vertical;
  struct Case {
    DestinationConfig d;
    CustomQuality q;
    std::optional<std::string> os;
    bool ignore;
    std::string want;
  };
  const auto twitch = destination(DestinationKind::Twitch);
  const Case cases[] = {
      {twitch, custom(1280, 720, 30, 3000), std::nullopt, false, "allowed"},
      {twitch, custom(1280, 720, 30, 3000, VideoCodec::Hevc), "linux", false,
       "golive_quality_locked: HEVC custom destination encoding requires macOS VideoToolbox; choose H.264."},
      {twitch, custom(99999, 720, 30, 3000, VideoCodec::Av1), std::nullopt, false,
       "golive_quality_locked: AV1 destination encoding is not supported yet; choose H.264 or HEVC (on macOS)."},
      {twitch, custom(1280, 720, 30, 3000, VideoCodec::Vp9), std::nullopt, false,
       "invalid: quality: VP9 destination encoding is not supported; choose H.264 or HEVC."},
      {twitch, custom(2560, 1440, 30, 3000), std::nullopt, false,
       "invalid: quality: Resolution 2560×1440 cannot exceed the 1920×1080 canvas."},
      {twitch, custom(1280, 720, 30, 3000), std::nullopt, true, "allowed"},
      // A vertical canvas the Studio doesn't report is 1080 by 1920.
      {vertical, custom(1080, 1920, 30, 4000), std::nullopt, false, "allowed"},
      {vertical, custom(960, 540, 30, 4000), std::nullopt, false,
       "invalid: quality: Vertical destinations require portrait dimensions (height > width)."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(said(validate_custom_quality(c.d, c.q, c.ignore, output, c.os, std::nullopt)), c.want) << c.want;
  }
  // The same as main has no numbers of its own to check, so it passes without a codec, canvas or
  // platform verdict.
  EXPECT_EQ(said(validate_custom_quality(twitch, SameAsMain{}, false, output, std::nullopt, std::nullopt)), "allowed");
  // HEVC on macOS goes on to the platform, which may not take it.
  const auto hevc = validate_custom_quality(twitch, custom(1280, 720, 30, 3000, VideoCodec::Hevc), false, output,
                                            "macos", std::nullopt);
  // rfind with position 0 returns 0 only when the text starts with that prefix. The test therefore
  // accepts both a pass and a refusal by the platform, and fails only on a golive_quality_locked
  // refusal.
  EXPECT_NE(said(hevc).rfind("golive_quality_locked", 0), 0U) << said(hevc);
}

// The size and rate match the output exactly, so the 50000 kbps is what goes over. The same
// request passes once limits are ignored.
TEST(ValidateCustomQuality, OverThePlatformsLimitNamesItsOwnCodeUnlessLimitsAreIgnored) {
  const VideoProfile output{.output_width = 1920, .output_height = 1080, .canvas_width = 1920, .canvas_height = 1080,
                            .fps = 60};
  const auto kick = destination(DestinationKind::Kick);
  const auto over = validate_custom_quality(kick, custom(1920, 1080, 60, 50000), false, output, std::nullopt, std::nullopt);
  ASSERT_TRUE(over);
  EXPECT_EQ(over->code, "platform_limit_exceeded");
  EXPECT_EQ(over->hint,
            "Choose a lower quality within this platform's limit, or enable Ignore service limits in Advanced settings.");
  EXPECT_FALSE(validate_custom_quality(kick, custom(1920, 1080, 60, 50000), true, output, std::nullopt, std::nullopt));
}

// One light destination is the baseline, and each refusal below changes one condition: the live
// state, the light request, the address or the quality.
TEST(LightQualityForObs, OnlyALightSameAsMainDestinationLiveFromObsGetsOne) {
  auto light = destination(DestinationKind::Youtube);
  light.light = true;
  const VideoProfile output;
  const auto got = light_quality_for_obs(light, output, false, kLightNotGiven, true);
  ASSERT_TRUE(got);
  // The height is checked as an upper bound, so the test doesn't depend on the exact light size,
  // while the codec must be H.264.
  EXPECT_LE(got->height, 720U);
  EXPECT_EQ(got->codec, VideoCodec::H264);
  auto direct = light;
  direct.url = "srt://relay.example:9000";
  auto own = light;
  own.quality = custom(1280, 720, 30, 3000);
  EXPECT_FALSE(light_quality_for_obs(light, output, false, kLightNotGiven, false)) << "not live from OBS";
  // Any light request given in the call, off included, means no light quality is returned here;
  // kLightNotGiven is the value that lets it through.
  EXPECT_FALSE(light_quality_for_obs(light, output, false, kLightOff, true)) << "a light request given";
  EXPECT_FALSE(light_quality_for_obs(direct, output, false, kLightNotGiven, true));
  EXPECT_FALSE(light_quality_for_obs(own, output, false, kLightNotGiven, true));
}

}  // namespace
}  // namespace corvalith::golive
