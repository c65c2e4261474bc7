/*
 * Tests opening, playing and commanding a media file, mostly with real FFmpeg runs on a small clip
 * made for each test that needs it. Every picture in the clip has its number coded as brightness,
 * so a test can tell from one byte which picture it got. The last two tests start no process: one
 * checks the argument list, the other the sound pull against a manual clock.
 */
#include "ziroraraz/media/media_file_source.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ziroraraz/clock.hpp"
#include "ziroraraz/media/media_decode.hpp"
#include "ziroraraz/process/child_process.hpp"
#include "ziroraraz/testing/manual_clock.hpp"

namespace corvalith::ziroraraz {
namespace {

namespace fs = std::filesystem;

class MediaFileSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run side by side out of each other's files.
    dir_ = fs::temp_directory_path() / ("corvalith-media-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A clip whose picture n has the luma 16 + 8n all over: 10 pictures at 25 fps.
  fs::path counter_clip() {
    const auto file = dir_ / "counter.mkv";
    // FFV1 is lossless, so the luma values come back exactly. 25 pictures a second for 0.4 s gives
    // ten, with luma from 16 to 88.
    auto made = ChildProcess::start({"/usr/bin/ffmpeg",
                                     {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                      "color=black:s=32x16:r=25:d=0.4", "-vf", "geq=lum='16+N*8':cb=128:cr=128",
                                      "-c:v", "ffv1", file.string()}});
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(made);
    EXPECT_EQ(made->wait(), 0);
    return file;
  }

  // What the frame loop would see polling the source until it ended or `limit` passed.
  static std::vector<int> play(MediaFileSource& source, std::chrono::milliseconds limit) {
    std::vector<int> seen;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until && !source.media_finished()) {
      // Turns luma back into the picture number: 56 gives (56 - 16) / 8 = 5.
      if (auto p = take_nv12_picture(source.view(), monotonic_now_ns())) seen.push_back((p->data[0] - 16) / 8);
      // A picture lasts 40 ms, so looking every 4 ms leaves about ten chances to catch each one.
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return seen;
  }

  fs::path dir_;
};

TEST_F(MediaFileSourceTest, PlaysACounterClipFrameByFrame) {
  auto source = run_media_file_source(counter_clip(), {}, false);
  ASSERT_TRUE(source) << engine_error_text(source.error());
  auto& s = **source;
  EXPECT_TRUE(s.has_video);
  EXPECT_FALSE(s.has_audio);
  EXPECT_TRUE(s.nv12);
  EXPECT_EQ(s.width, 32U);
  EXPECT_EQ(s.height, 16U);
  // Ten pictures of 40 ms each.
  EXPECT_EQ(s.duration, 400'000'000U);
  const auto seen = play(s, std::chrono::seconds(5));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 9);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());  // no picture shown twice
  EXPECT_GE(seen.size(), 8U);  // a picture may fall between two looks on a busy machine, not more
  EXPECT_EQ(media_status(s.view()).first, MediaState::Ended);
  // The position at the end is the start of the last picture, 9 * 40 ms, and not the duration of
  // 400 ms.
  EXPECT_EQ(media_status(s.view()).second, 360'000'000U);
}

TEST_F(MediaFileSourceTest, LoopsAndPausesAndSeeks) {
  // Normal speed, looping, hardware allowed, and playing from the start.
  auto source = run_media_file_source(counter_clip(), {100, true, true}, false);
  ASSERT_TRUE(source);
  auto& s = **source;
  // Looping: the first picture comes round again one clip length after it was due.
  std::vector<std::pair<int, std::uint64_t>> firsts;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (firsts.size() < 2 && std::chrono::steady_clock::now() < until) {
    // Looks into the queue under its lock without taking pictures, so the due times can be
    // compared directly.
    std::lock_guard lock(s.shared->picture_lock);
    for (const auto& p : s.shared->pictures) {
      // Luma 16 marks picture 0. The same entry can be seen on many looks, so only a different due
      // time counts as a new pass.
      if (p.pixels[0] == 16 && (firsts.empty() || firsts.back().second != p.due)) firsts.emplace_back(0, p.due);
    }
  }
  ASSERT_EQ(firsts.size(), 2U);
  // The passes are a full 400 ms apart, so the last picture keeps its 40 ms before the clip begins
  // again; counting from its start would give 360 ms.
  EXPECT_EQ(firsts[1].second - firsts[0].second, 400'000'000U);

  send_media_command(s.view(), MediaCommand::Pause);
  EXPECT_EQ(media_status(s.view()).first, MediaState::Paused);
  send_media_command(s.view(), MediaCommand::Seek, 5'000'000'000);  // past the end: clamped
  EXPECT_EQ(media_status(s.view()).second, 400'000'000U);
  send_media_command(s.view(), MediaCommand::Seek, 200'000'000);
  // The decode thread empties the queue once it takes the commands; until then the
  // frame may still find a picture decoded before them.
  for (int i = 0; i < 200 && !picture_queue_drained(*s.shared); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Long enough for two more pictures to fall due if the source were still playing.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(take_nv12_picture(s.view(), monotonic_now_ns()));  // paused: nothing new comes
  send_media_command(s.view(), MediaCommand::Play);
  std::optional<Nv12Picture> resumed;
  for (int i = 0; i < 500 && !resumed; ++i) {
    resumed = take_nv12_picture(s.view(), monotonic_now_ns());
    if (!resumed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(resumed);
  // The seek to 200 ms survives the pause: 200 / 40 is picture 5, with luma 56. Starting over from
  // 0 would give picture 0.
  EXPECT_EQ((resumed->data[0] - 16) / 8, 5);  // 200 ms in
}

// Covers two points of refusal. The folder and the address fail the check on the path, before
// FFmpeg is looked for; the text file passes it and fails in the probe.
TEST_F(MediaFileSourceTest, RefusesWhatCannotBePlayed) {
  auto folder = run_media_file_source(dir_, {}, false);
  ASSERT_FALSE(folder);
  EXPECT_EQ(engine_error_text(folder.error()), dir_.string() + " isn't there");
  const auto text = dir_ / "notes.mkv";
  std::ofstream(text) << "not a video";
  auto refused = run_media_file_source(text, {}, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(engine_error_text(refused.error()), text.string() + " couldn't be opened");
  // A collection may name only files: an address is never handed to FFmpeg.
  auto address = run_media_file_source("http://127.0.0.1:9/clip.mp4", {}, false);
  ASSERT_FALSE(address);
  EXPECT_EQ(engine_error_text(address.error()), "http://127.0.0.1:9/clip.mp4 isn't there");
}

TEST(MediaDecode, ResumesWithTheStartPositionAndAForcedDecoder) {
  DecodeJob job;
  job.input = {"-i", "file:/a.webm"};
  job.width = 64;
  job.height = 36;
  job.decoder = "libvpx-vp9";
  job.has_video = true;
  job.has_audio = true;
  // Hardware is asked for, yet no -hwaccel is expected, since the forced decoder takes its place.
  // 12'500'000'000 ns must become "12.500000" and stand before the input.
  const auto args = media_decode_args(job, 12'500'000'000, true);
  EXPECT_EQ(args, (std::vector<std::string>{"-hide_banner", "-loglevel", "error", "-nostdin", "-c:v", "libvpx-vp9",
                                            "-ss", "12.500000", "-i", "file:/a.webm", "-map", "0:v:0", "-fps_mode",
                                            "passthrough", "-vf", "scale=64:36:flags=bilinear,format=rgba", "-c:v",
                                            "rawvideo", "-pix_fmt", "rgba", "-map", "0:a:0", "-c:a", "pcm_f32le",
                                            "-ac", "2", "-ar", "48000", "-flush_packets", "1", "-f", "matroska",
                                            "pipe:1"}));
}

TEST(MediaFileSource, MediaSoundIsTakenOnlyWhenDueWithin40Ms) {
  testing::ManualClock clock(10 * kNanosPerSecond);
  auto media = std::make_shared<MediaShared>();
  // One block is due exactly 40 ms after the clock's time, the other a nanosecond later, so the
  // two lie on either side of the limit.
  media->sound.push_back({std::vector<float>(4, 0.1F), 10 * kNanosPerSecond + 40'000'000, 0});
  media->sound.push_back({std::vector<float>(4, 0.2F), 10 * kNanosPerSecond + 40'000'001, 1});
  const auto pull = pull_timed_sound(media, true, &clock);
  auto first = pull();
  ASSERT_EQ(first.size(), 1U);
  EXPECT_EQ(first[0].time_ns, 10 * kNanosPerSecond + 40'000'000);
  EXPECT_EQ(first[0].rate, 48'000U);
  clock.advance(1);
  // One nanosecond on, the second block comes within the limit. A size of 1 also shows that the
  // first block isn't handed out twice.
  EXPECT_EQ(pull().size(), 1U);
}

}  // namespace
}  // namespace corvalith::ziroraraz
