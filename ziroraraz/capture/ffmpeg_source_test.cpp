/*
 * Feeds hand-made bytes through pipes into the functions that read FFmpeg's output and error
 * streams, then checks what they return or leave in FfmpegSourceShared. Those readers run until
 * the stream ends, so the pipe tests close the write end, two of them from a second thread that
 * writes during the read. NV12 conversion is checked on tiny pictures with known colours. The last
 * two tests run a real FFmpeg on generated input and on a device path that doesn't exist.
 */
#include "ziroraraz/capture/ffmpeg_source.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <unistd.h>

#include "ziroraraz/capture/ffmpeg_capture.hpp"

namespace corvalith::ziroraraz {
namespace {

// Both ends are owned, and resetting the write end is what gives the reader its end of stream. A
// put made before the read starts must fit in the pipe's buffer, or it blocks for good.
struct Pipe {
  UniqueFd read, write;
  Pipe() {
    int fds[2];
    // A constructor can't use ASSERT_EQ, which returns from the function it stands in.
    EXPECT_EQ(::pipe(fds), 0);
    read = UniqueFd(fds[0]);
    write = UniqueFd(fds[1]);
  }
  void put(std::string_view s) { ASSERT_TRUE(write_all(write.get(), {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()})); }
  void put(const std::vector<std::uint8_t>& b) { ASSERT_TRUE(write_all(write.get(), b)); }
};

TEST(FfmpegSource, BuildsTheCommandLineAndUnitSizes) {
  const std::vector<std::string> in{"-f", "lavfi", "-i", "testsrc"};
  // The input's own options land between the global ones and the output's, and a rate of 0 is
  // raised to 1.
  EXPECT_EQ(ffmpeg_source_args(in, source_output::Rgba{1280, 720}, 0),
            (std::vector<std::string>{"-hide_banner", "-loglevel", "error", "-nostdin", "-f", "lavfi", "-i", "testsrc",
                                      "-an", "-vf", "scale=1280:720:flags=bilinear,format=rgba", "-r", "1", "-f",
                                      "rawvideo", "-pix_fmt", "rgba", "-"}));
  // RGBA takes 4 bytes a pixel: 1280 x 720 x 4 = 3,686,400. NV12 takes 1.5, which gives 1,382,400.
  // 8,192 bytes of sound are 2,048 floats.
  EXPECT_EQ(source_unit_bytes(source_output::Rgba{1280, 720}), 3'686'400U);
  EXPECT_EQ(source_unit_bytes(source_output::Nv12{true, false, 1280, 720}), 1'382'400U);
  EXPECT_EQ(source_unit_bytes(source_output::Sound{}), 8'192U);
}

TEST(FfmpegSource, KeepsOnlyTheNewestPictureAndDropsAHalfOne) {
  Pipe p;
  FfmpegSourceShared shared;
  // A 2x2 NV12 picture is 4 luma bytes and 2 chroma bytes, so the 15 bytes below make two pictures
  // and a half.
  const source_output::Nv12 out{false, true, 2, 2};
  p.put(std::vector<std::uint8_t>(6, 1));
  p.put(std::vector<std::uint8_t>(6, 2));
  p.put(std::vector<std::uint8_t>(3, 3));  // FFmpeg died halfway through a picture
  p.write.reset();
  read_ffmpeg_source_output(p.read.get(), out, shared);
  EXPECT_TRUE(shared.ended.load());
  EXPECT_EQ(shared.units_read.load(), 2U);
  auto newest = take_latest_nv12(shared);
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->picture.data, std::vector<std::uint8_t>(6, 2));
  EXPECT_FALSE(newest->picture.bt709);
  EXPECT_TRUE(newest->picture.full_range);
  EXPECT_FALSE(take_latest_nv12(shared));
}

TEST(FfmpegSource, SoundQueueDropsTheOldestPastItsBound) {
  FfmpegSourceShared shared;
  std::thread writer;
  Pipe p;
  // 241 blocks of 8,192 bytes are nearly 2 MB, more than a pipe holds by default, so they must be
  // written while the reader runs.
  writer = std::thread([&] {
    for (std::uint32_t i = 1; i <= 241; ++i) {
      std::vector<float> block(kSourceSoundFloats, static_cast<float>(i));
      std::vector<std::uint8_t> bytes(block.size() * 4);
      std::memcpy(bytes.data(), block.data(), bytes.size());
      p.put(bytes);
    }
    p.write.reset();
  });
  read_ffmpeg_source_output(p.read.get(), source_output::Sound{}, shared);
  writer.join();
  // Block 1 made way for block 241, so the queue runs from 2 to 241.
  ASSERT_EQ(shared.sound_blocks.size(), 240U);
  EXPECT_EQ(shared.sound_blocks.front().samples[0], 2.0F);
  EXPECT_EQ(shared.sound_blocks.back().samples[0], 241.0F);
}

TEST(FfmpegSource, LogThreadKeepsTheLastNonBlankLineCut) {
  Pipe p;
  FfmpegSourceShared shared;
  p.put(std::string(500, 'e') + "\n   \n");
  p.write.reset();
  keep_ffmpeg_source_last_error(p.read.get(), shared);
  EXPECT_EQ(shared.last_error_line, std::string(300, 'e'));  // the blank line left it

  Pipe q;
  q.put("first\r\nsecond\r\n");
  q.write.reset();
  keep_ffmpeg_source_last_error(q.read.get(), shared);
  EXPECT_EQ(shared.last_error_line, "second");
  // The line isn't reported as the source's error until ended is set.
  EXPECT_FALSE(ended_source_error(shared));
  shared.ended = true;
  EXPECT_EQ(ended_source_error(shared), "second");
}

TEST(FfmpegSource, MediaErrorCollectorKeepsTheLastBytes) {
  Pipe p;
  std::thread writer([&] {
    p.put(std::string(20'000 - 8'192 - 1, 'a'));
    p.put("\xC3\xA9");  // é, cut by the window after its first byte
    p.put(std::string(8'192 - 4, 'b') + "  \n");  // 20,000 bytes in all
    p.write.reset();
  });
  const auto text = collect_media_source_stderr(std::move(p.read));
  writer.join();
  // The last 8,192 bytes start with the second byte of é, which alone isn't valid UTF-8 and
  // becomes U+FFFD. Then come 8,188 letters, and the 3 bytes of white space are trimmed.
  // EXPECT_TRUE prints the size on failure instead of two long texts.
  EXPECT_TRUE(text == "\xEF\xBF\xBD" + std::string(8'192 - 4, 'b')) << text.size();
}

TEST(FfmpegSource, Nv12ToRgbaMeetsTheRangeEnds) {
  struct Case {
    bool bt709, full;
    std::uint8_t y;
    std::uint8_t want;
  };
  // Chroma 128 is neutral, so grey comes out whichever matrix is used. Limited range puts black at
  // 16 and white at 235, full range at 0 and 255.
  for (const Case c : {Case{false, false, 16, 0}, Case{false, false, 235, 255}, Case{true, true, 0, 0},
                       Case{true, true, 255, 255}}) {
    Nv12Picture p{{c.y, c.y, c.y, c.y, 128, 128}, 2, 2, c.bt709, c.full};
    auto rgba = nv12_to_rgba(p);
    ASSERT_TRUE(rgba);
    EXPECT_EQ(*rgba->bytes, (std::vector<std::uint8_t>{c.want, c.want, c.want, 255, c.want, c.want, c.want, 255,
                                                        c.want, c.want, c.want, 255, c.want, c.want, c.want, 255}));
  }
  // A pure red in BT.601 limited range (Y 81, U 90, V 240).
  auto red = nv12_to_rgba({{81, 81, 81, 81, 90, 240}, 2, 2, false, false});
  ASSERT_TRUE(red);
  // Red is 1.164 x (81 - 16) + 1.596 x (240 - 128), about 254.4, hence the tolerance of 1.
  EXPECT_NEAR((*red->bytes)[0], 255, 1);
  EXPECT_NEAR((*red->bytes)[1], 0, 1);
  EXPECT_NEAR((*red->bytes)[2], 0, 1);
  // 9 bytes is the right count for 3x2, so it's the odd width that is refused. 2x2 needs 6 bytes,
  // and 5 are too few.
  EXPECT_FALSE(nv12_to_rgba({std::vector<std::uint8_t>(9), 3, 2, true, false}));
  EXPECT_FALSE(nv12_to_rgba({std::vector<std::uint8_t>(5), 2, 2, true, false}));
}

// A camera stood in by FFmpeg's test source: probed, fitted, its pictures delivered.
TEST(FfmpegCapture, OpensALavfiInputAsACameraWouldBe) {
  CaptureRequest request;
  request.picture_input = {"-f", "lavfi", "-i", "color=c=red:s=640x480:r=30"};
  // The width is the tighter side: 320 / 640 halves the picture to 320x240.
  request.max_width = 320;
  request.max_height = 320;
  request.fps = 60;
  request.nv12 = true;
  auto capture = open_ffmpeg_capture(request);
  ASSERT_TRUE(capture) << (capture.error().error ? engine_error_text(*capture.error().error) : "timed out");
  EXPECT_EQ(capture->width, 320U);
  EXPECT_EQ(capture->height, 240U);
  auto& shared = *capture->picture.shared();
  std::optional<TimedNv12> picture;
  // Waits up to 5 s for the first picture.
  for (int i = 0; i < 500 && !picture; ++i) {
    picture = take_latest_nv12(shared);
    if (!picture) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(picture);
  EXPECT_FALSE(picture->picture.bt709);  // 480 lines and no matrix named: BT.601
  auto rgba = nv12_to_rgba(picture->picture);
  ASSERT_TRUE(rgba);
  // The middle pixel: row 120, column 160, 4 bytes each.
  const auto* px = rgba->bytes->data() + (120 * 320 + 160) * 4;
  EXPECT_GT(px[0], 240);
  EXPECT_LT(px[1], 15);
  EXPECT_LT(px[2], 15);
}

TEST(FfmpegCapture, AMissingDeviceIsUnavailableAndADeadSourceEnds) {
  CaptureRequest request;
  request.picture_input = {"-f", "v4l2", "-i", "/dev/corvalith-no-such-camera"};
  auto missing = open_ffmpeg_capture(request);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, CaptureOpenError::Kind::Unavailable);
  EXPECT_EQ(engine_error_text(*missing.error().error), "FFmpeg couldn't open it");

  // An input that ends after a few pictures: the reader notices, the error is empty.
  auto shared = std::make_shared<FfmpegSourceShared>();
  auto source = spawn_ffmpeg_source("/usr/bin/ffmpeg", {"-f", "lavfi", "-i", "color=s=16x16:r=10:d=0.3"},
                                    source_output::Rgba{16, 16}, 10, shared);
  ASSERT_TRUE(source);
  for (int i = 0; i < 500 && !shared->ended.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(shared->ended.load());
  // 0.3 s at 10 pictures a second.
  EXPECT_EQ(shared->units_read.load(), 3U);
  EXPECT_EQ(ended_source_error(*shared), "");
}

}  // namespace
}  // namespace corvalith::ziroraraz
