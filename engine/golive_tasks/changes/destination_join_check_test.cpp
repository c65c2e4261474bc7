/*
 * Holds `join_refusal` against a table of situations, with no engine behind it. Each row names a
 * destination, alters a copy of the same healthy stream from OBS, and gives the exact sentence
 * expected, or none when the destination can join. Since the rules run in order, several rows also
 * show that an earlier rule keeps a later one from being reached.
 */
#include "engine/golive_tasks/changes/destination_join_check.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace corvalith::engine {
namespace {

using golive::DestinationCanvas;
using golive::DestinationConfig;
using golive::DestinationKind;
using golive::VideoCodec;

// Spelled out again here instead of shared with the code, so a change of wording shows up as a
// failure.
const std::string kEveryOutput = " Changing the live encode would change every other output.";

DestinationConfig destination(DestinationKind kind, std::optional<std::string> url = std::nullopt) {
  DestinationConfig d;
  // The same id throughout is fine, as `join_refusal` never reads it.
  d.id = "d";
  d.kind = kind;
  d.url = std::move(url);
  d.enabled = true;
  return d;
}

// A 720p30 H.264 main stream from OBS at 3000 kbps with 2 s keyframes.
JoinFacts main_stream_from_obs() {
  // `studio_streaming` keeps its default of false, which is what makes this a stream from OBS.
  JoinFacts f;
  f.main_live = true;
  // Chosen to pass the platform rules as it stands, so a refusal comes from what the row changes.
  // The 29.97 frames round to 30, which the custom quality rows need in order to match.
  f.header = {.kbps = 3000, .keyframe_interval_ms = 2000, .video_codec = VideoCodec::H264, .width = 1280,
              .height = 720, .fps = 29.97};
  return f;
}

TEST(DestinationJoinCheck, EachRuleAgainstTheStreamOnAir) {
  struct Case {
    std::string what;
    DestinationConfig d;
    // Applied to a fresh copy of the baseline stream just before the check.
    std::function<void(JoinFacts&)> facts;
    std::optional<std::string> want;
  };
  auto vertical = destination(DestinationKind::Custom, "rtmp://v.example/live");
  vertical.canvas = DestinationCanvas::Vertical;
  // Equal to the baseline in size and frame rate, with no codec named, so only the bitrate can
  // decide the match.
  auto custom_720 = [](std::uint32_t kbps) {
    auto d = destination(DestinationKind::Custom, "rtmp://a.example/live");
    d.quality = golive::CustomQuality{1280, 720, 30, kbps, std::nullopt};
    return d;
  };
  auto enhanced = destination(DestinationKind::Twitch);
  enhanced.enhanced = true;
  // The kind is still Custom: the https address alone makes it a WebRTC destination.
  const auto whip = destination(DestinationKind::Custom, "https://whip.example/whip");
  const std::string vertical_off = "The vertical stream isn't running, so this destination can't join it now.";
  // The numbers sit on the edges of the rules. A header of 4500 kbps less 400 is 4100, so a custom
  // quality of 4100 matches and 4099 doesn't. A header of 6400 counts as 6000, exactly Twitch's
  // maximum, and passes. Keyframes may run 500 ms over the limit, so 2500 ms passes and 2501
  // doesn't.
  const std::vector<Case> cases = {
      {"vertical, cut picture, main live", vertical, [](JoinFacts&) {}, vertical_off},
      {"vertical, the Studio brings its canvas up", vertical,
       [](JoinFacts& f) {
         // The rule needs all four at once; if one were false, the answer would be the refusal of
         // the row above.
         f.studio_streaming = f.session_active = f.vertical_from_canvas = f.vertical_canvas_on = true;
       },
       std::nullopt},
      {"custom quality that is OBS's stream", custom_720(4100), [](JoinFacts& f) { f.header.kbps = 4500; },
       std::nullopt},
      {"custom quality 1 kbps short of it", custom_720(4099), [](JoinFacts& f) { f.header.kbps = 4500; },
       "Mine uses a custom quality (720p30), which can't start a separate encode while streaming from OBS."},
      {"enhanced broadcasting while live", enhanced, [](JoinFacts&) {},
       "Twitch with Enhanced Broadcasting starts at the beginning of a stream: it can't join this one."},
      {"enhanced broadcasting, nothing live", enhanced, [](JoinFacts& f) { f.main_live = false; }, std::nullopt},
      {"keyframes 2.5 s under a 2 s limit", destination(DestinationKind::Twitch),
       [](JoinFacts& f) { f.header.keyframe_interval_ms = 2500; }, std::nullopt},
      {"keyframes 2.501 s under a 2 s limit", destination(DestinationKind::Twitch),
       [](JoinFacts& f) { f.header.keyframe_interval_ms = 2501; },
       "Twitch wants a keyframe every 2 s and this stream sends one every 2 s." + kEveryOutput},
      {"the Studio's 8000 kbps over Twitch's 6000", destination(DestinationKind::Twitch),
       [](JoinFacts& f) {
         // The header still says 3000 kbps, so the 8000 in the expected sentence can only come
         // from the profile.
         f.studio_streaming = true;
         f.profile_kbps = 8000;
       },
       "Twitch takes at most 6000 kbps and this stream is sending 8000." + kEveryOutput},
      {"the same, capped to 5000", destination(DestinationKind::Twitch),
       [](JoinFacts& f) {
         f.studio_streaming = true;
         f.profile_kbps = 8000;
         // The smaller of 8000 and 5000 is used, and that is under 6000.
         f.bitrate_cap = 5000;
       },
       std::nullopt},
      {"OBS's header less its overhead", destination(DestinationKind::Twitch),
       [](JoinFacts& f) { f.header.kbps = 6400; }, std::nullopt},
      {"service limits ignored", destination(DestinationKind::Twitch),
       [](JoinFacts& f) {
         // Even less the overhead this is 19600 kbps, so only the ignore setting can let it
         // through.
         f.header.kbps = 20000;
         f.ignore_service_limits = true;
       },
       std::nullopt},
      {"HEVC to an H.264-only platform", destination(DestinationKind::Kick),
       [](JoinFacts& f) { f.header.video_codec = VideoCodec::Hevc; },
       "Kick takes H.264 only and this stream is not." + kEveryOutput},
      {"VP9 to YouTube", destination(DestinationKind::Youtube),
       [](JoinFacts& f) { f.header.video_codec = VideoCodec::Vp9; }, "YouTube doesn't take VP9, and this stream is VP9."},
      {"WebRTC from OBS", whip, [](JoinFacts&) {},
       "Mine (WebRTC) is sent by the Corvalith Studio: it can't join a stream from OBS."},
      {"WebRTC into a stream with B-frames", whip,
       [](JoinFacts& f) {
         f.studio_streaming = true;
         f.profile_b_frames = true;
       },
       "Mine (WebRTC) can't carry B-frames, and this stream has them. Turning them off would change the stream every "
       "other output is sending."},
      {"WebRTC with another WebRTC destination ready", whip,
       [](JoinFacts& f) {
         // The profile still has B-frames, as in the row above; `whip_ready` alone makes the
         // difference. The H.264 header then passes the codec rule.
         f.studio_streaming = f.profile_b_frames = f.whip_ready = true;
       },
       std::nullopt},
      {"an SRT server takes the stream as it is", destination(DestinationKind::Custom, "srt://s.example:9000"),
       [](JoinFacts& f) { f.header.kbps = 50000; }, std::nullopt},
      {"its own live group", destination(DestinationKind::Twitch),
       [](JoinFacts& f) {
         // Far over the limit on purpose: a live group of its own is accepted before the main
         // stream's bitrate is looked at.
         f.header.kbps = 50000;
         f.feed_group_live = true;
       },
       std::nullopt},
  };
  for (const auto& c : cases) {
    // Built anew for each row, so one row's changes can't reach the next.
    JoinFacts f = main_stream_from_obs();
    c.facts(f);
    DestinationConfig d = c.d;
    // Must be the name that begins the row's expected sentence, since `join_refusal` puts the
    // label first.
    const std::string label = d.kind == DestinationKind::Custom ? "Mine" : d.kind == DestinationKind::Twitch ? "Twitch"
                              : d.kind == DestinationKind::Kick                                         ? "Kick"
                                                                                                        : "YouTube";
    // Comparing the optionals catches a missing refusal as well as an unwanted one, and EXPECT
    // lets the remaining rows run.
    EXPECT_EQ(join_refusal(d, label, f), c.want) << c.what;
  }
}

}  // namespace
}  // namespace corvalith::engine
