// A recording at half the canvas's size shows the whole canvas, stretched, not its
// top-left corner: read back from the file by FFmpeg.
#include "studio/own_engine/output_size.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "studio/own_engine/own_engine.hpp"
#include "studio/testing/stage_testing.hpp"
#include "ziroraraz/process/child_process.hpp"

namespace corvalith::studio {
namespace {

namespace fs = std::filesystem;

// Red over the canvas, green over its top-left quarter.
constexpr std::string_view kCollection = R"({"current_program_scene":"Main","current_scene":"Main","sources":[
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Red","settings":{"color":4278190335,"width":64,"height":36}},
  {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Green","settings":{"color":4278255360,"width":32,"height":18}},
  {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":2,"items":[
    {"name":"Red","id":1,"pos":{"x":0.0,"y":0.0},"align":5},
    {"name":"Green","id":2,"pos":{"x":0.0,"y":0.0},"align":5}]}}]})";

// The odd sides 1281 and 719 lose one pixel, while 3, 1 and 0 all end at the minimum of 2. The
// base size of 1920 by 1080 differs from each case, so the scaled path is the one taken.
TEST(OutputSize, AnAskedSizeIsEvenAndAtLeastTwo) {
  const std::pair<std::pair<std::uint32_t, std::uint32_t>, std::pair<std::uint32_t, std::uint32_t>> cases[] = {
      {{1281, 719}, {1280, 718}}, {{1, 1}, {2, 2}}, {{3, 0}, {2, 2}}, {{640, 360}, {640, 360}}};
  for (const auto& [asked, want] : cases) {
    EncoderSettings encoder;
    encoder.output_size = asked;
    ziroraraz::OutputRequest request;
    apply_output_size(request, encoder, 1920, 1080);
    EXPECT_EQ(std::pair(request.width, request.height), want) << asked.first << "x" << asked.second;
  }
}

// First the unscaled case, where no asked size means no scaling, then a real recording at half
// size, decoded again to look at its pixels.
TEST(OutputSize, AnOutputOfAnotherSizeShowsTheWholePicture) {
  EncoderSettings same;
  ziroraraz::OutputRequest unscaled;
  apply_output_size(unscaled, same, 64, 36);
  EXPECT_EQ(std::pair(unscaled.width, unscaled.height), std::pair(64U, 36U));
  EXPECT_EQ(unscaled.scaling.filter, ziroraraz::kNoScaling);

  // The process id in the folder's name keeps test processes running side by side out of each
  // other's files.
  const auto dir = fs::temp_directory_path() / fmt::format("corvalith-size-{}", ::getpid());
  fs::create_directories(dir);
  auto stage = testing::stage_of(kCollection, Canvas{64, 36, 30});
  auto engine = running_engine(*stage);
  ASSERT_TRUE(engine) << engine.error().text;
  EncoderSettings half;
  half.output_size = std::pair{32U, 18U};
  half.scale_filter = "bilinear";
  ziroraraz::OutputRequest request;
  apply_output_size(request, half, 64, 36);
  EXPECT_EQ(request.scaling.filter, 2);  // the engine's bilinear
  const auto file = dir / "half.mkv";
  auto id = (*engine)->start_output({.kind = ziroraraz::OutputTarget::Kind::Record, .path = file.string()}, request);
  ASSERT_TRUE(id);
  // Time for the recording to take in some frames: at 30 a second, 800 ms is about 24 of them, and
  // one is enough.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  // The output has to be stopped before FFmpeg reads the file, so that the recording is finished
  // by then.
  ASSERT_TRUE((*engine)->stop_output(*id));

  // One picture as bare luma: the right half of a stretched canvas is red, where a
  // corner cut would be green all over.
  const auto luma = dir / "frame.gray";
  auto decoded = ziroraraz::ChildProcess::start(
      {"/usr/bin/ffmpeg",
       {"-hide_banner", "-loglevel", "error", "-y", "-i", file.string(), "-frames:v", "1", "-f", "rawvideo",
        "-pix_fmt", "gray", luma.string()}});
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->wait(), 0);
  std::ifstream in(luma, std::ios::binary);
  const std::vector<char> y((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // One byte a pixel makes 576 bytes for a single 32 by 18 picture. This also has to hold before
  // the lambda below indexes into the data.
  ASSERT_EQ(y.size(), 32U * 18U);
  // Where char is signed, a luma of 173 would read as -83, hence the step through unsigned char.
  const auto at = [&](int x, int row) { return static_cast<int>(static_cast<unsigned char>(y[row * 32 + x])); };
  // Pure green in BT.709 video range is 16 + 219 × 0.7152, about 173, and pure red is 16 + 219 ×
  // 0.2126, about 63. A tolerance of 12 leaves the two far apart.
  EXPECT_NEAR(at(4, 4), 173, 12) << "green top-left";
  // Pixel (26, 14) shows canvas point (52, 28) when stretched, which is outside the 32 by 18
  // green. In a corner cut it would be canvas point (26, 14), still green.
  EXPECT_NEAR(at(26, 14), 63, 12) << "red elsewhere";
  fs::remove_all(dir);
}

// A frame tap (the virtual camera's way in) of another size is stretched the same way.
TEST(OutputSize, AFrameTapOfAnotherSizeIsStretchedToo) {
  auto stage = testing::stage_of(kCollection, Canvas{64, 36, 30});
  auto engine = running_engine(*stage);
  ASSERT_TRUE(engine) << engine.error().text;
  EncoderSettings half;
  half.output_size = std::pair{32U, 18U};
  ziroraraz::OutputRequest request;
  apply_output_size(request, half, 64, 36);
  // Guards the frame that the tap's callback writes while the test's own loop reads it.
  std::mutex lock;
  std::optional<ziroraraz::Nv12Frame> got;
  auto tap = (*engine)->start_frame_tap(request, [&](const ziroraraz::Nv12Frame& f, std::uint64_t) {
    std::lock_guard guard(lock);
    got = f;
  });
  ASSERT_TRUE(tap);
  std::optional<ziroraraz::Nv12Frame> frame;
  // Waits at most 250 × 20 ms, five seconds, and leaves as soon as a frame has come.
  for (int i = 0; i < 250 && !frame; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard guard(lock);
    frame = got;
  }
  (*engine)->stop_frame_tap(*tap);
  ASSERT_TRUE(frame);
  ASSERT_EQ(std::pair(frame->width, frame->height), std::pair(32U, 18U));
  // The luma rows are 32 bytes long here, so row 4, column 4 is at index 132.
  EXPECT_NEAR(frame->y[4 * 32 + 4], 173, 12) << "green top-left";
  EXPECT_NEAR(frame->y[14 * 32 + 26], 63, 12) << "red elsewhere";
}

}  // namespace
}  // namespace corvalith::studio
