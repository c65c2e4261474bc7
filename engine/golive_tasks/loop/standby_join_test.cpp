/*
 * Runs backup_join_refusal over a table of destinations and stream facts and compares the exact
 * sentence, or its absence. No engine is needed, because that function reads nothing but its
 * arguments. The helpers build a plain backup and a fully measured stream, and the test then
 * varies one trait at a time.
 */
#include "engine/golive_tasks/loop/standby_join.hpp"

#include <gtest/gtest.h>

namespace corvalith::engine {
namespace {

using golive::DestinationKind;
using golive::VideoCodec;

// The quality stays at its default, SameAsMain, so the custom quality check is passed unless a
// case sets one.
golive::DestinationConfig backup(DestinationKind kind) {
  golive::DestinationConfig d;
  d.id = "b";
  d.kind = kind;
  d.enabled = true;
  return d;
}

golive::StreamStats stream(std::uint32_t kbps, std::uint32_t keyframe_ms, VideoCodec codec) {
  return {.kbps = kbps, .keyframe_interval_ms = keyframe_ms, .video_codec = codec};
}

TEST(StandbyJoin, ABackupJoinsOnlyAStreamItTakesAsItIs) {
  auto custom_quality = backup(DestinationKind::Custom);
  custom_quality.url = "rtmp://own.example/live";
  custom_quality.quality = golive::CustomQuality{.width = 1280, .height = 720, .fps = 30, .kbps = 3000};
  auto whip = backup(DestinationKind::Custom);
  // The https address is what makes this custom destination a WHIP one; its kind is the same as
  // the RTMP one's above.
  whip.url = "https://whip.example/endpoint";
  auto enhanced = backup(DestinationKind::Twitch);
  enhanced.enhanced = true;
  const auto twitch = backup(DestinationKind::Twitch);
  const auto youtube = backup(DestinationKind::Youtube);

  struct Case {
    golive::DestinationConfig d;
    // Filled by position in the table: from_studio, the stats, then ignore_service_limits.
    LiveStreamFacts facts;
    std::optional<std::string> want;
  };
  // Several cases come in pairs that differ in one fact: the custom quality fails from OBS and
  // passes from the Studio, and 8,000 kbps fails until the service limits are ignored. The 10,000
  // ms spacing rounds to 10 s. The last case has no measurements at all and is accepted.
  const Case cases[] = {
      {twitch, {true, stream(5800, 2000, VideoCodec::H264), false}, std::nullopt},
      {custom_quality, {false, stream(5800, 2000, VideoCodec::H264), false},
       "L uses a custom quality (720p30), which can't start a separate encode while streaming from OBS."},
      {custom_quality, {true, stream(5800, 2000, VideoCodec::H264), false}, std::nullopt},
      {twitch, {true, stream(8000, 2000, VideoCodec::H264), false},
       "L takes at most 6000 kbps and this stream is sending 8000. Changing the live encode would change every other "
       "output."},
      {twitch, {true, stream(8000, 2000, VideoCodec::H264), true}, std::nullopt},
      {twitch, {true, stream(5800, 10000, VideoCodec::H264), false},
       "L wants a keyframe every 2 s and this stream sends one every 10 s. Changing the live encode would change every "
       "other output."},
      {twitch, {true, stream(5800, 2000, VideoCodec::Hevc), false},
       "L takes H.264 only and this stream is not. Changing the live encode would change every other output."},
      {whip, {false, stream(5800, 2000, VideoCodec::H264), false},
       "L (WebRTC) is sent by the Corvalith Studio: it can't join a stream from OBS."},
      {whip, {true, stream(5800, 2000, VideoCodec::Av1), false}, "L (WebRTC) takes H.264 or HEVC and this stream is not."},
      {whip, {true, stream(5800, 2000, VideoCodec::H264), false}, std::nullopt},
      {enhanced, {true, stream(5800, 2000, VideoCodec::H264), false},
       "L with Enhanced Broadcasting starts at the beginning of a stream: it can't join this one."},
      {youtube, {false, {}, false}, std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The label "L" stands at the start of each expected sentence, and the message counts cases
    // from 0.
    EXPECT_EQ(backup_join_refusal(cases[i].d, "L", cases[i].facts), cases[i].want) << "case " << i;
  }
}

}  // namespace
}  // namespace corvalith::engine
