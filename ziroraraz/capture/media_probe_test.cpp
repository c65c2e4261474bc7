/*
 * Checks the parser against written-out stream descriptions, the size fitting against a table, and
 * the FFmpeg runner against programs that fail. The first two tests start no process. The last one
 * starts /bin/sh in FFmpeg's place, so it doesn't need FFmpeg but takes about a second to reach
 * its time limit.
 */
#include "ziroraraz/capture/media_probe.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

TEST(MediaProbe, ReadsTheStreamLinesFfmpegPrints) {
  struct Case {
    const char* name;
    const char* text;
    // Filled by position, so the values in the table must follow the order of ProbeInfo's fields.
    ProbeInfo want;
  };
  // The cases mix in what could mislead the parser: a tag shaped like a size, a carriage return, a
  // key in capitals, a second video stream, and an audio line below "Output #" that must not set
  // has_audio.
  const Case cases[] = {
      {"h264 with a hexadecimal codec tag",
       "Input #0, mov,mp4, from 'a.mp4':\n  Duration: 00:00:10.00, start: 0.000000, bitrate: 1000 kb/s\n"
       "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), "
       "1920x1080 [SAR 1:1 DAR 16:9], 5000 kb/s, 30 fps, 30 tbr, 15360 tbn (default)\r\n"
       "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, stereo, fltp, 128 kb/s\n",
       {std::nullopt, 10'000'000'000, 30, ProbeKind::Video, 1920, 1080, ColourMatrix::Bt709, true, false, false}},
      {"camera in full range with only tbr",
       "  Stream #0:0: Video: mjpeg (Baseline), yuvj420p(pc, bt470bg/unknown/unknown), 640x480, 25 tbr, 1000k tbn\n",
       {std::nullopt, 0, 25, ProbeKind::Video, 640, 480, ColourMatrix::Bt601, false, true, false}},
      {"vp9 with alpha",
       "  Duration: N/A, start: 0.000000\n"
       "  Stream #0:0: Video: vp9 (Profile 0), yuv420p(tv, progressive), 1280x720, SAR 1:1 DAR 16:9, 29.97 fps\n"
       "    Metadata:\n      ALPHA_MODE      : 1\n",
       {"libvpx-vp9", 0, 30, ProbeKind::Video, 1280, 720, ColourMatrix::Unknown, false, false, true}},
      {"the first picture stream holds; output lines are not read",
       "  Duration: 01:02:03.50, start: 0\n  Stream #0:0: Video: png, rgba(pc), 320x200, 10 fps\n"
       "  Stream #0:1: Video: h264, yuv420p, 1920x1080, 60 fps\nOutput #0, null, to 'pipe:':\n"
       "  Stream #0:0: Audio: pcm_s16le\n",
       {std::nullopt, 3'723'500'000'000, 10, ProbeKind::Video, 320, 200, ColourMatrix::Unknown, false, false, true}},
      {"sound only", "  Stream #0:0: Audio: flac, 44100 Hz, stereo, s16\n",
       {std::nullopt, 0, 0, ProbeKind::NoVideo, 0, 0, ColourMatrix::Unknown, true, false, false}},
      {"a subtitle alone is nothing", "  Stream #0:0: Subtitle: subrip\n",
       {std::nullopt, 0, 0, ProbeKind::Nothing, 0, 0, ColourMatrix::Unknown, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = parse_probe_output(c.text);
    // Fields are compared one by one, so a failure names the field, and SCOPED_TRACE adds the
    // case.
    EXPECT_EQ(got.decoder, c.want.decoder);
    EXPECT_EQ(got.duration, c.want.duration);
    EXPECT_EQ(got.fps, c.want.fps);
    EXPECT_EQ(got.kind, c.want.kind);
    EXPECT_EQ(got.width, c.want.width);
    EXPECT_EQ(got.height, c.want.height);
    EXPECT_EQ(got.matrix, c.want.matrix);
    EXPECT_EQ(got.has_audio, c.want.has_audio);
    EXPECT_EQ(got.full_range, c.want.full_range);
    EXPECT_EQ(got.alpha, c.want.alpha);
  }
}

TEST(MediaProbe, FitsPicturesIntoTheBoxWithEvenSides) {
  struct Case {
    std::uint32_t w, h, bw, bh;
    FittedSize want;
  };
  // 1366x768 shrinks by 1000 / 1366, and 768 becomes 562.2, then 562. The portrait picture is held
  // by its height: 1080 x 0.5625 = 607.5, rounded to 608. 640x480 isn't enlarged, while 0x0 and
  // 1x1 are raised to the smallest size.
  const Case cases[] = {{1920, 1080, 1280, 720, {1280, 720}}, {640, 480, 1920, 1080, {640, 480}},
                        {1366, 768, 1000, 1000, {1000, 562}}, {0, 0, 1920, 1080, {2, 2}},
                        {3840, 2160, 1920, 1080, {1920, 1080}}, {1080, 1920, 1920, 1080, {608, 1080}},
                        {1, 1, 1920, 1080, {2, 2}}};
  for (const auto& c : cases) {
    EXPECT_EQ(fit_even_size(c.w, c.h, c.bw, c.bh), c.want) << c.w << "x" << c.h;
  }
}

TEST(MediaProbe, AMissingProgramAndAHangingOneAreTold) {
  auto missing = run_ffmpeg_capture_errors("/nonexistent/ffmpeg", {}, 1);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, FfmpegRunError::Kind::StartFailed);
  EXPECT_FALSE(missing.error().text.empty());
  // The hardware test has no error to give: a program that can't start is simply a no.
  EXPECT_FALSE(test_hardware_decode("/nonexistent/ffmpeg", {"-i", "x"}));

  // A program that writes and then never ends is killed at the limit.
  auto hung = run_ffmpeg_capture_errors("/bin/sh", {"-c", "echo 'Stream #0:0: Video: h264, 2x2' >&2; exec sleep 30"}, 1);
  // The stream line it wrote doesn't save the run: hitting the limit is an error even with text in
  // hand. The exec makes the sleeper the very process that is killed, so no child is left holding
  // the error pipe open.
  ASSERT_FALSE(hung);
  EXPECT_EQ(hung.error().kind, FfmpegRunError::Kind::TimedOut);
}

}  // namespace
}  // namespace corvalith::ziroraraz
