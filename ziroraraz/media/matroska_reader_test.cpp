/*
 * Runs the reader on streams written by FFmpeg and on streams built byte by byte, then checks what
 * lies in the queues. The builders element, track and block nest to make a stream, and feed plays
 * it through a pipe. Nothing takes from the queues during a run, so a test must stay below the
 * reader's queue limits or the reader waits for room until a command or the stop flag ends it. The
 * FFmpeg tests need the program at /usr/bin/ffmpeg.
 */
#include "ziroraraz/media/matroska_reader.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "ziroraraz/clock.hpp"
#include "ziroraraz/process/child_process.hpp"

namespace corvalith::ziroraraz {
namespace {

using Bytes = std::vector<std::uint8_t>;

// EBML pieces: an element with a one-byte size (or the unknown size).
Bytes element(std::initializer_list<std::uint8_t> id, const Bytes& payload, bool unknown = false) {
  Bytes out(id);
  if (unknown) {
    out.push_back(0xFF);
  } else {
    // The marker bit 0x40 leaves 14 bits for the size, so a payload must stay below 16383 bytes,
    // whose all-ones form means unknown. A payload of 28 bytes gives 0x40 0x1C.
    out.push_back(0x40 | static_cast<std::uint8_t>(payload.size() >> 8));  // two-byte size
    out.push_back(static_cast<std::uint8_t>(payload.size()));
  }
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes track(std::uint8_t number, std::uint8_t type) {
  return element({0xAE}, cat({element({0xD7}, {number}), element({0x83}, {type})}));
}
// Builds a SimpleBlock with a one-byte track number, so track_no must fit in seven bits. The
// relative time goes in high byte first.
Bytes block(std::uint8_t track_no, std::int16_t rel, std::uint8_t flags, const Bytes& payload) {
  Bytes body{static_cast<std::uint8_t>(0x80 | track_no), static_cast<std::uint8_t>(rel >> 8),
             static_cast<std::uint8_t>(rel), flags};
  body.insert(body.end(), payload.begin(), payload.end());
  return element({0xA3}, body);
}

// Holding the shared state by pointer lets a Fed be returned without moving queues or locks.
struct Fed {
  MatroskaRunResult result;
  std::shared_ptr<MediaShared> shared = std::make_shared<MediaShared>();
};

Fed feed(const Bytes& stream, MatroskaRun run) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  UniqueFd r(fds[0]), w(fds[1]);
  // A pipe holds a limited number of bytes, so writing happens on its own thread while the reader
  // drains it.
  std::thread writer([&] {
    (void)write_all(w.get(), stream);
    // Closing the write end gives the reader its end of stream; without it the run would wait for
    // more bytes.
    w.reset();
  });
  Fed fed;
  std::atomic<bool> stop{false};
  run.fd = r.get();
  fed.result = read_matroska_stream(run, *fed.shared, stop);
  // The read end is still open here, so a stream the reader gives up on early must be small enough
  // for the pipe to hold, or the join wouldn't return.
  writer.join();
  return fed;
}

// Each picture's brightness carries its frame number, 16 + 8 * N, so a lost, repeated or swapped
// picture shows up in the pixels. At 25 pictures a second, 0.4 s makes ten of them.
TEST(MatroskaReader, ReadsEveryPictureAndTheSoundOfAFileFfmpegWrote) {
  const auto file = std::filesystem::temp_directory_path() / ("corvalith-counter-" + std::to_string(::getpid()) + ".mkv");
  auto made = ChildProcess::start({"/usr/bin/ffmpeg",
                                   {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                    "color=black:s=32x16:r=25:d=0.4", "-f", "lavfi", "-i", "sine=f=440:r=48000:d=0.4",
                                    "-vf", "geq=lum='16+N*8':cb=128:cr=128,format=nv12", "-c:v", "rawvideo", "-c:a",
                                    "pcm_f32le", "-ac", "2", "-f", "matroska", file.string()}});
  ASSERT_TRUE(made);
  ASSERT_EQ(made->wait(), 0);
  UniqueFd fd(::open(file.c_str(), O_RDONLY));
  // The open descriptor keeps the data readable, and removing the name now leaves no file behind
  // if a later check fails.
  std::filesystem::remove(file);
  ASSERT_TRUE(fd);
  MediaShared shared;
  std::atomic<bool> stop{false};
  const auto before = monotonic_now_ns();
  const auto result = read_matroska_stream(
      {fd.get(), MediaPictureFormat::Nv12Bt601, false, 32, 16, 2'000'000'000, 100, std::nullopt}, shared, stop);
  EXPECT_FALSE(result.failure) << *result.failure;
  EXPECT_FALSE(result.by_command);
  ASSERT_EQ(shared.pictures.size(), 10U);
  for (std::size_t n = 0; n < 10; ++n) {
    const auto& p = shared.pictures[n];
    SCOPED_TRACE(n);
    ASSERT_EQ(p.pixels.size(), 32U * 16 * 3 / 2);
    EXPECT_EQ(p.pixels[0], 16 + 8 * n);  // the counter, frame by frame
    EXPECT_EQ(p.pixels[32 * 16 - 1], 16 + 8 * n);
    EXPECT_FALSE(p.bt709);
    EXPECT_EQ(p.position, 2'000'000'000 + n * 40'000'000);  // the run's start is added
    EXPECT_EQ(p.due - shared.pictures[0].due, n * 40'000'000);
  }
  // A run without a continuation puts its first block at least 60 ms ahead.
  EXPECT_GE(shared.pictures[0].due, before + 60'000'000);
  std::size_t floats = 0;
  for (const auto& c : shared.sound) {
    EXPECT_LE(c.samples.size(), 2048U);
    floats += c.samples.size();
  }
  // 0.4 s at 48 kHz is 19,200 frames of two floats, however they are split into chunks.
  EXPECT_EQ(floats, 2U * 19'200);
  // The last picture starts at 360 ms and lasts the measured 40 ms.
  EXPECT_EQ(result.furthest_end, 400'000'000);
  EXPECT_GT(result.handed_on, 10U);  // every picture and the sound blocks
}

// FFmpeg can't seek back in a pipe to fill in sizes, so the containers keep the unknown size.
TEST(MatroskaReader, ReadsFfmpegsLiveOutputWithUnknownSizes) {
  auto child = ChildProcess::start({"/usr/bin/ffmpeg",
                                    {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                     "color=red:s=16x16:r=50:d=0.2", "-c:v", "rawvideo", "-pix_fmt", "rgba",
                                     "-flush_packets", "1", "-f", "matroska", "pipe:1"},
                                    ChildStream::Null, ChildStream::Pipe, ChildStream::Null});
  ASSERT_TRUE(child);
  auto out = child->take_stdout();
  MediaShared shared;
  std::atomic<bool> stop{false};
  const auto result =
      read_matroska_stream({out.get(), MediaPictureFormat::Rgba, false, 16, 16, 0, 100, std::nullopt}, shared, stop);
  EXPECT_EQ(child->wait(), 0);
  EXPECT_FALSE(result.failure);
  ASSERT_EQ(shared.pictures.size(), 10U);
  // The bounds leave room for rounding in FFmpeg's colour conversion.
  EXPECT_GT(shared.pictures[9].pixels[0], 245);
  EXPECT_LT(shared.pictures[9].pixels[1], 10);
}

// Each block has its own time, 10 to 13 ms, so the position of the one queued picture proves which
// block got through.
TEST(MatroskaReader, SkipsLacedForeignAndMisSizedBlocks) {
  // An 8x2 NV12 picture is 24 bytes, and one byte less must be dropped without failing the run.
  const Bytes picture(8 * 2 * 3 / 2, 7);
  Bytes short_picture(picture.size() - 1, 9);
  const auto stream = cat({
      element({0x1A, 0x45, 0xDF, 0xA3}, {0x42, 0x86, 0x81, 0x01}),  // EBML header, skipped
      {0x18, 0x53, 0x80, 0x67, 0xFF},                                 // Segment of unknown size
      element({0x16, 0x54, 0xAE, 0x6B}, cat({track(1, 1), track(3, 17)})),
      {0x1F, 0x43, 0xB6, 0x75, 0xFF},  // Cluster of unknown size
      {0xE7, 0x80},                    // Timestamp of size 0: cluster time 0
      block(1, 10, 0x82, picture),     // Xiph lacing
      block(3, 11, 0x80, picture),     // a subtitle track
      block(1, 12, 0x80, short_picture),
      block(1, 13, 0x80, picture),
  });
  auto fed = feed(stream, {-1, MediaPictureFormat::Nv12Bt709, true, 8, 2, 0, 100, std::nullopt});
  EXPECT_FALSE(fed.result.failure);
  ASSERT_EQ(fed.shared->pictures.size(), 1U);
  EXPECT_EQ(fed.shared->pictures[0].position, 13'000'000U);
  EXPECT_TRUE(fed.shared->pictures[0].bt709);
  EXPECT_TRUE(fed.shared->pictures[0].full_range);
  EXPECT_EQ(fed.result.handed_on, 1U);
}

// The third case's size, 0x18 00 00 01, decodes to 134,217,729, one byte over the limit. It and
// the 9-byte timestamp are refused from the size alone, so the streams needn't hold the payload.
TEST(MatroskaReader, RefusesMalformedStreams) {
  struct Case {
    const char* name;
    Bytes stream;
    const char* failure;
  };
  const Case cases[] = {
      {"an id byte below 0x10", {0x05, 0x81, 0x00}, "invalid EBML element ID"},
      {"a size of zero", {0xEC, 0x00}, "invalid EBML VINT"},
      {"a block above 128 MiB", {0xA3, 0x18, 0x00, 0x00, 0x01, 0x81}, "Matroska block too large"},
      {"a timestamp of 9 bytes", {0xE7, 0x89}, "EBML uint > 8 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fed = feed(c.stream, {-1, MediaPictureFormat::Rgba, false, 2, 2, 0, 100, std::nullopt});
    ASSERT_TRUE(fed.result.failure);
    EXPECT_EQ(*fed.result.failure, c.failure);
  }
}

// One second of stream lasts two at speed 50 and half at 200. The last two cases are blocks before
// the base: one is due a second early, the other would fall below zero and is held at 0.
TEST(MatroskaReader, DueMomentsFollowTheSpeed) {
  EXPECT_EQ(block_due(5'000'000'000, 0, 1'000'000'000, 50), 7'000'000'000U);
  EXPECT_EQ(block_due(5'000'000'000, 0, 1'000'000'000, 200), 5'500'000'000U);
  EXPECT_EQ(block_due(5'000'000'000, 2'000'000'000, 1'000'000'000, 100), 4'000'000'000U);
  EXPECT_EQ(block_due(1'000, 9'000'000'000, 0, 100), 0U);
}

TEST(MatroskaReader, APauseWhileWaitingForRoomEndsTheRun) {
  MediaShared shared;
  // Twelve pictures fill the queue, so the reader has to wait with the thirteenth in hand.
  for (int i = 0; i < 12; ++i) shared.pictures.push_back(DecodedPicture{false, Bytes(16), 2, 2});
  const auto stream = cat({element({0x16, 0x54, 0xAE, 0x6B}, track(1, 1)), block(1, 0, 0x80, Bytes(16, 1))});
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  UniqueFd r(fds[0]), w(fds[1]);
  ASSERT_TRUE(write_all(w.get(), stream));
  std::atomic<bool> stop{false};
  std::thread pauser([&] {
    // The delay gives the reader time to reach that wait before the pause arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard lock(shared.command_lock);
    shared.commands.emplace_back(MediaCommand::Pause, 0);
    shared.command_signal.notify_all();
  });
  const auto result =
      read_matroska_stream({r.get(), MediaPictureFormat::Rgba, false, 2, 2, 0, 100, std::nullopt}, shared, stop);
  pauser.join();
  EXPECT_TRUE(result.by_command);
  // The picture in hand is dropped when a command ends the run.
  EXPECT_EQ(shared.pictures.size(), 12U);
}

}  // namespace
}  // namespace corvalith::ziroraraz
