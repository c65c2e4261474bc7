// The encoder's command line for each mode and encoder, and where a file's encode parts
// from a stream's, checked against the real FFmpeg: a recording spreads whole frames
// over x264's threads.
#include "ziroraraz/encode/video_encode_settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ziroraraz/encode/ffmpeg/encode_test_support.hpp"
#include "ziroraraz/encode/video_encoder_open.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;
using Args = std::vector<std::string>;

// True when run appears in args unbroken and in order, so a flag is checked together with its
// value and its neighbours.
bool holds(const Args& args, const Args& run) {
  return std::search(args.begin(), args.end(), run.begin(), run.end()) != args.end();
}
bool holds_flag(const Args& args, std::string_view flag) { return std::ranges::find(args, flag) != args.end(); }

// Starts from the struct's defaults (constant bitrate, 1080p at 30, 6000 kbit/s, a key frame every
// 2 s, high profile, NV12), so each case names only what it changes. A changed default therefore
// shifts the expected arguments below.
VideoEncodeSettings settings(std::function<void(VideoEncodeSettings&)> change) {
  VideoEncodeSettings s;
  change(s);
  return s;
}

// Compares the complete list, so an argument added, lost or moved shows up here even if the
// partial checks below miss it. The -g of 120 is the default 2 s at 60 pictures a second.
TEST(VideoEncoderArgs, TheWholeLineOfAnX264Stream) {
  const auto s = settings([](VideoEncodeSettings& s) {
    s.width = 1920;
    s.height = 1080;
    s.fps_num = 60;
    s.fps_den = 1;
    s.kbps = 6000;
  });
  EXPECT_EQ(build_video_encoder_args(s, "libx264"),
            (Args{"-f",          "rawvideo", "-pix_fmt",   "nv12",        "-video_size",       "1920x1080",
                  "-framerate",  "60/1",     "-colorspace", "bt709",      "-color_primaries",  "bt709",
                  "-color_trc",  "bt709",    "-color_range", "tv",        "-i",                "pipe:0",
                  "-c:v",        "libx264",  "-pix_fmt",   "yuv420p",     "-g",                "120",
                  "-bf",         "0",        "-fps_mode",  "passthrough", "-colorspace",       "bt709",
                  "-color_primaries", "bt709", "-color_trc", "bt709",     "-profile:v",        "high",
                  "-b:v",        "6000k",    "-maxrate",   "6000k",       "-bufsize",          "6000k",
                  "-preset",     "veryfast", "-tune",      "zerolatency", "-x264-params",      "nal-hrd=cbr:force-cfr=1",
                  "-f",          "flv",      "pipe:1"}));
}

// Each row checks one stretch of the line, and the flags that must be missing from all of it. Rows
// cover the branches where the rate mode, the encoder or an out-of-range value changes the result.
TEST(VideoEncoderArgs, EachModeAndEncoderGetsItsOwnArguments) {
  struct Case {
    const char* what;
    VideoEncodeSettings s;
    std::string encoder;
    Args run;            // appears as one run of arguments
    Args absent = {};    // flags that must not appear
  };
  const Case cases[] = {
      {"nvenc, total bitrate, BGRA at 29.97 with the default key frames",
       settings([](auto& s) {
         s.rate_control = RateControl::CbrTotal;
         s.width = 1280;
         s.height = 720;
         // BGRA input gets no colour description before -i. Since -color_range is written only
         // there, its absence proves the NV12 branch was not taken.
         s.nv12 = false;
         s.fps_num = 30000;
         s.fps_den = 1001;
         // The sound takes 200 of the 3000, leaving the 2800k that rate, cap and buffer share.
         s.kbps = 3000;
         // 0 stands for 10 s: 10 × 30000 / 1001 is 299.7, cut to 299.
         s.keyframe_s = 0;
         s.profile = 1;
       }),
       "h264_nvenc",
       {"-g", "299", "-bf", "0", "-fps_mode", "passthrough", "-colorspace", "bt709", "-color_primaries", "bt709",
        "-color_trc", "bt709", "-profile:v", "main", "-b:v", "2800k", "-maxrate", "2800k", "-bufsize", "2800k",
        "-preset", "p4", "-tune", "ll", "-rc", "cbr", "-zerolatency", "1"},
       {"-color_range"}},
      {"a total of 300 leaves 150 for the picture",
       settings([](auto& s) {
         s.rate_control = RateControl::CbrTotal;
         // Half of 300 is 150, less than 300 / 50 + 160 = 166, so the sound gets the half.
         s.kbps = 300;
       }),
       "libx264", {"-b:v", "150k", "-maxrate", "150k"}},
      {"a total of 2000 leaves 1800",
       settings([](auto& s) {
         s.rate_control = RateControl::CbrTotal;
         s.kbps = 2000;
       }),
       "libx264", {"-b:v", "1800k"}},
      {"amf by quality",
       settings([](auto& s) { s.rate_control = RateControl::Quality; }),
       "h264_amf", {"-profile:v", "high", "-usage", "transcoding", "-rc", "cqp", "-qp_i", "15", "-qp_p", "15", "-qp_b", "15"},
       {"-b:v"}},
      {"Media Foundation at the best quality, on the card",
       settings([](auto& s) {
         s.rate_control = RateControl::Quality;
         // The quantizer comes out as 0 and is raised to 1, and 100 - 100 / 51 in whole numbers is
         // 99. The run goes on to the end of the line to fix the place of -hw_encoding, after the
         // tuning and before the output.
         s.quality = 1.0F;
       }),
       "h264_mf", {"-quality", "99", "-scenario", "archive", "-hw_encoding", "1", "-f", "flv", "pipe:1"}},
      {"lossless x264",
       settings([](auto& s) {
         s.rate_control = RateControl::Crf;
         // Rate factor 0 takes the branch that leaves the profile out and picks ultrafast.
         s.crf = 0;
       }),
       "libx264", {"-crf", "0", "-preset", "ultrafast", "-f"}, {"-profile:v"}},
      {"x264 by rate factor with its own preset and tune",
       settings([](auto& s) {
         s.rate_control = RateControl::Crf;
         s.preset = 5;
         // Rate-factor tuning starts with a preset alone, so medium replaces its value in place
         // while -tune is appended as a new pair. The 23 is the default rate factor.
         s.tune = 1;
       }),
       "libx264", {"-profile:v", "high", "-crf", "23", "-preset", "medium", "-tune", "animation"}},
      {"a preset past the table keeps veryfast",
       settings([](auto& s) { s.preset = 9; }),
       "libx264", {"-preset", "veryfast", "-tune", "zerolatency"}},
      {"VideoToolbox's constant bitrate has no cap arguments",
       settings([](auto& s) { s.kbps = 4000; }),
       "h264_videotoolbox", {"-profile:v", "high", "-b:v", "4000k", "-realtime", "1", "-constant_bit_rate", "1"},
       {"-maxrate", "-bufsize"}},
      {"an encoder outside the tables gets no tuning",
       settings([](auto& s) { s.rate_control = RateControl::Vbr; }),
       "h264_vaapi", {"-profile:v", "high", "-b:v", "6000k", "-f", "flv", "pipe:1"}, {"-preset", "-tune", "-maxrate"}},
      {"ten seconds at one a second",
       settings([](auto& s) {
         s.keyframe_s = 10;
         // With one picture a second the group equals the seconds, so an explicit 10 must come out
         // as 10.
         s.fps_num = 1;
       }),
       "libx264", {"-g", "10"}},
      {"a group of pictures is never 0",
       settings([](auto& s) {
         s.keyframe_s = 1;
         s.fps_num = 1;
         // 1 × 1 / 1000 is 0 in whole numbers. This row checks only that the slow rate reaches
         // FFmpeg unchanged; the group's floor of 1 is checked after the loop.
         s.fps_den = 1000;
       }),
       "libx264", {"-framerate", "1/1000"}},
      {"an encoder without a constant-quality mode averages the bitrate",
       settings([](auto& s) { s.rate_control = RateControl::Quality; }),
       "h264_vaapi", {"-profile:v", "high", "-b:v", "6000k", "-f", "flv", "pipe:1"}, {"-maxrate"}},
  };
  for (const auto& c : cases) {
    // The encoder name is passed directly, so rows may pair settings and encoders without running
    // the settings check, and none of them needs the hardware.
    const auto args = build_video_encoder_args(c.s, c.encoder);
    EXPECT_TRUE(holds(args, c.run)) << c.what << ": " << ::testing::PrintToString(args);
    for (const auto& flag : c.absent) EXPECT_FALSE(holds_flag(args, flag)) << c.what << ": " << flag;
  }
  // Index 11 is the row with one picture in 1000 s; a row added or removed before it must move
  // this index too.
  EXPECT_TRUE(holds(build_video_encoder_args(cases[11].s, "libx264"), {"-g", "1"}));
}

TEST(VideoEncodeSettings, TheAudioShareAndTheFrameQueue) {
  // 2000 and 1999 sit on either side of the fixed share, which joins the formula without a jump.
  // 334 is the first total where total / 50 + 160 = 166 falls below the half, 167; at 300 the half
  // is the smaller.
  const std::pair<std::uint32_t, std::uint32_t> shares[] = {{6000, 200}, {2000, 200}, {1999, 199},
                                                            {1000, 180}, {334, 166},   {300, 150}};
  for (const auto& [total, share] : shares) EXPECT_EQ(audio_share_kbps(total), share) << total;

  EXPECT_EQ(raw_picture_bytes(1920, 1080, true), 3'110'400U);
  EXPECT_EQ(video_frame_queue_capacity(raw_picture_bytes(1920, 1080, true)), 32U);
  // A 3840x2160 BGRA picture takes 33,177,600 bytes, so three fit in the budget.
  EXPECT_EQ(video_frame_queue_capacity(raw_picture_bytes(3840, 2160, false)), 3U);
  EXPECT_EQ(video_frame_queue_capacity(100'663'297), 2U) << "more than 96 MiB a picture";
  // An empty picture counts as 1 byte, so the division is defined and the result stops at the
  // upper limit.
  EXPECT_EQ(video_frame_queue_capacity(raw_picture_bytes(0, 0, true)), 64U);
}


// The argument after the first occurrence of flag. A missing flag, or one with nothing after it,
// gives "(none)", so a comparison fails or proves absence without reading past the end.
std::string after(const std::vector<std::string>& args, std::string_view flag) {
  const auto it = std::ranges::find(args, flag);
  return it == args.end() || it + 1 == args.end() ? std::string("(none)") : *(it + 1);
}

// The encoder's picture format: the -pix_fmt after the input.
std::string output_format(const std::vector<std::string>& args) {
  // The line holds -pix_fmt twice, for the raw input and for the encoder, so the search starts at
  // -i to skip the first.
  const auto input = std::ranges::find(args, "-i");
  return input == args.end() ? std::string("(none)") : after({input, args.end()}, "-pix_fmt");
}

// Builds the same settings with and without file_only, so the differences found come from that
// switch alone.
TEST(VideoEncoderArgs, AFilesX264EncodeTakesFrameThreadsAndAStreamKeepsSlices) {
  VideoEncodeSettings s;
  s.width = 1920;
  s.height = 1080;
  s.fps_num = 60;
  auto stream = build_video_encoder_args(s, "libx264");
  EXPECT_EQ(after(stream, "-tune"), "zerolatency");
  EXPECT_EQ(after(stream, "-x264-params"), "nal-hrd=cbr:force-cfr=1");
  EXPECT_EQ(after(stream, "-threads"), "(none)");

  s.file_only = true;
  const auto file = build_video_encoder_args(s, "libx264");
  EXPECT_EQ(after(file, "-tune"), "zerolatency") << "no lookahead: it would hold more pictures";
  EXPECT_EQ(after(file, "-x264-params"), "nal-hrd=cbr:force-cfr=1:sliced-threads=0");
  EXPECT_EQ(after(file, "-threads"), "4");
  EXPECT_EQ(output_format(file), "nv12") << "x264 takes the pictures as they are";
  EXPECT_EQ(output_format(stream), "yuv420p");
  // The streams differ by more than length, so the changed value is taken out first. The file's
  // line then has three more entries: the joined -x264-params value, -threads and its count. The
  // erase must follow the check of that value above.
  stream.erase(std::remove(stream.begin(), stream.end(), "nal-hrd=cbr:force-cfr=1"), stream.end());
  EXPECT_EQ(file.size(), stream.size() + 3) << "the rest as for a stream";
  EXPECT_EQ(file.back(), "pipe:1");

  // Average bitrate brings no -x264-params of its own, so the pair is added with the threading
  // option alone. file_only is still set, which shows that NVENC ignores it.
  s.rate_control = RateControl::Vbr;
  EXPECT_EQ(after(build_video_encoder_args(s, "libx264"), "-x264-params"), "sliced-threads=0");
  EXPECT_EQ(after(build_video_encoder_args(s, "h264_nvenc"), "-threads"), "(none)") << "x264's alone";
}

TEST(VideoEncoderArgs, FrameThreadsFollowThePictureRate) {
  struct Case {
    std::uint32_t w, h, num, den, threads;
  };
  // A thread covers 31,104,000 pixels a second. 1080p at 60 is exactly 4 of these, and at
  // 60000/1001 just under 4, rounded up. 720p at 30 needs 1 and gets the minimum of 2; 2160p at 60
  // needs 16 and gets the maximum of 8.
  for (const auto& c : {Case{1920, 1080, 30, 1, 2}, Case{1920, 1080, 60, 1, 4}, Case{1280, 720, 30, 1, 2},
                        Case{1920, 1080, 60000, 1001, 4}, Case{3840, 2160, 60, 1, 8}, Case{2560, 1440, 60, 1, 8}}) {
    VideoEncodeSettings s;
    s.width = c.w;
    s.height = c.h;
    s.fps_num = c.num;
    s.fps_den = c.den;
    EXPECT_EQ(x264_frame_threads(s), c.threads) << c.w << "x" << c.h << " at " << c.num << "/" << c.den;
  }
}

// Runs a real encode, since the list checks cannot tell whether FFmpeg accepts the arguments or
// whether frame threads lose pictures at the end.
TEST(VideoEncoderArgs, FfmpegTakesAFilesArgumentsAndEncodesEveryPicture) {
  VideoEncodeSettings s;
  s.width = 320;
  s.height = 180;
  s.kbps = 800;
  s.software = true;
  s.file_only = true;
  auto slot = open_output_video_encoder(s);
  ASSERT_TRUE(slot) << engine_error_text(slot.error());
  Nv12Scene scene;
  std::vector<VideoPacket> packets;
  for (int i = 0; i < 40; ++i) {
    scene.draw(static_cast<std::uint64_t>(i));
    wait_for_room(*slot);
    auto got = encode_output_frame(*slot, scene.picture(), i * 33'333);
    ASSERT_TRUE(got) << engine_error_text(got.error());
    // Packets need not come back with the picture they belong to, as frame threads hold some back,
    // so they are gathered in order of arrival and counted only at the end.
    packets.insert(packets.end(), got->begin(), got->end());
  }
  // Finishing brings out the pictures still held in the encoder; without it the count could fall
  // short of 40.
  auto rest = finish_output_encoder(*slot);
  packets.insert(packets.end(), rest.begin(), rest.end());
  ASSERT_EQ(packets.size(), 40U);
  // Decoding can only start at a key frame, so the first packet must be one.
  EXPECT_TRUE(packets.front().keyframe);
  for (std::size_t i = 0; i < packets.size(); ++i) {
    // Times step by 33,333 µs, about one picture at 30 a second. Comparing by index catches a
    // dropped, repeated or reordered picture, which the count alone could miss.
    EXPECT_EQ(packets[i].pts_us, static_cast<std::int64_t>(i) * 33'333) << "in order, each with its picture's time";
  }
}

}  // namespace
}  // namespace corvalith::ziroraraz
