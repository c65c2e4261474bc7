/*
 * Gives sample FFmpeg text to parse_probe_output and compares the whole ClipFacts, so a fact set
 * by mistake fails just like a missing one.
 */
#include "engine/ffmpeg/clip_probe.hpp"

#include <gtest/gtest.h>

#include <string>

namespace corvalith::engine {
namespace {

TEST(ClipProbe, FactsAreReadFromFfmpegsDescriptionOfTheInput) {
  struct Case {
    const char* name;
    std::string text;
    ClipFacts facts;
  };
  // In the first case 59.9996 s rounds up to make 900,000 ms. In the second the quarter turn swaps
  // 1280x720, the 600x600 cover is ignored, "N/A" leaves the length unset and the start of -0.5
  // stays 0. The third has no stream line, so each fact keeps its default.
  const Case cases[] = {
      {"picture and sound",
       "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'file:a.mp4':\n"
       "  Duration: 00:14:59.9996, start: 0.023220, bitrate: 4000 kb/s\n"
       "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), 1920x1080 [SAR 1:1 "
       "DAR 16:9], 3900 kb/s, 29.97 fps, 29.97 tbr, 30k tbn (default)\n"
       "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, 128 kb/s\n"
       "At least one output file must be specified\n",
       {.duration_ms = 900'000,
        .width = 1920,
        .height = 1080,
        .has_audio = true,
        .has_video = true,
        .fps = 29.97F,
        .start_s = 0.02322}},
      {"turned a quarter, a cover picture, no length",
       "  Duration: N/A, start: -0.5, bitrate: N/A\n"
       "    Stream #0:0: Video: hevc, yuv420p, 1280x720, 30 fps\n"
       "      displaymatrix: rotation of -90.00 degrees\n"
       "    Stream #0:1: Video: mjpeg, yuvj420p, 600x600, attached pic\n",
       {.width = 720, .height = 1280, .has_video = true, .fps = 30.0F}},
      {"neither picture nor sound", "file:x.mp4: Invalid data found when processing input\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_probe_output(c.text), c.facts);
  }
}

}  // namespace
}  // namespace corvalith::engine
