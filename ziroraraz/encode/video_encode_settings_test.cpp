// The encoder's command line where a file's encode parts from a stream's, checked
// against the real FFmpeg: a recording spreads whole frames over x264's threads.
#include "ziroraraz/encode/video_encode_settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "ziroraraz/encode/ffmpeg/encode_test_support.hpp"
#include "ziroraraz/encode/video_encoder_open.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace testing;

std::string after(const std::vector<std::string>& args, std::string_view flag) {
  const auto it = std::ranges::find(args, flag);
  return it == args.end() || it + 1 == args.end() ? std::string("(none)") : *(it + 1);
}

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
  stream.erase(std::remove(stream.begin(), stream.end(), "nal-hrd=cbr:force-cfr=1"), stream.end());
  EXPECT_EQ(file.size(), stream.size() + 3) << "the rest as for a stream";
  EXPECT_EQ(file.back(), "pipe:1");

  s.rate_control = RateControl::Vbr;
  EXPECT_EQ(after(build_video_encoder_args(s, "libx264"), "-x264-params"), "sliced-threads=0");
  EXPECT_EQ(after(build_video_encoder_args(s, "h264_nvenc"), "-threads"), "(none)") << "x264's alone";
}

TEST(VideoEncoderArgs, FrameThreadsFollowThePictureRate) {
  struct Case {
    std::uint32_t w, h, num, den, threads;
  };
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
    packets.insert(packets.end(), got->begin(), got->end());
  }
  auto rest = finish_output_encoder(*slot);
  packets.insert(packets.end(), rest.begin(), rest.end());
  ASSERT_EQ(packets.size(), 40U);
  EXPECT_TRUE(packets.front().keyframe);
  for (std::size_t i = 0; i < packets.size(); ++i) {
    EXPECT_EQ(packets[i].pts_us, static_cast<std::int64_t>(i) * 33'333) << "in order, each with its picture's time";
  }
}

}  // namespace
}  // namespace corvalith::ziroraraz
