/*
 * Checks the feed's timing on a hand-made animation, then opens real files made with ffmpeg to see
 * which of them get a feed. The timing test passes its own clock values and never waits.
 */
#include "ziroraraz/sources/animated_picture.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "ziroraraz/process/child_process.hpp"

namespace corvalith::ziroraraz {
namespace {

namespace fs = std::filesystem;

// Three one-pixel frames shown 20, 30 and 50 ms; each frame's red channel is its number.
PictureAnimation three_frames() {
  PictureAnimation a;
  for (std::uint8_t i = 0; i < 3; ++i) {
    const std::uint64_t ms = i == 0 ? 20 : i == 1 ? 30 : 50;
    a.frames.push_back({Picture{{i, 0, 0, 255}, 1, 1, false}, ms * 1'000'000});
    // The total has to match the sum of the delays, here 100 ms, because it is the length of one
    // loop.
    a.total_ns += ms * 1'000'000;
  }
  return a;
}

// The red byte is 0 to 255, so -1 cannot be mistaken for a frame.
int shown(const std::optional<SourcePicture>& p) {
  return p ? (*std::get<RgbaPicture>(*p).bytes)[0] : -1;
}

TEST(AnimatedPicture, HandsOverEachFrameOnceWhenItIsDueAndLoops) {
  constexpr std::uint64_t start = 5'000'000'000;
  constexpr std::uint64_t ms = 1'000'000;
  AnimatedPictureFeed feed(three_frames(), start);
  EXPECT_EQ((*feed.first_frame().bytes)[0], 0);
  struct Step {
    std::uint64_t at;
    int frame;  // -1: nothing new
  };
  // The frames start at 0, 20 and 50 ms. A time before the start counts as 0, where frame 0 is
  // already shown. 110 ms is 10 ms into the second loop, so frame 0 returns; 175 ms is 75 ms into
  // it, so frame 2 comes and frame 1 is passed over.
  for (const auto& s : {Step{start - 10 * ms, -1}, Step{start + 19 * ms, -1}, Step{start + 20 * ms, 1},
                        Step{start + 49 * ms, -1}, Step{start + 50 * ms, 2}, Step{start + 110 * ms, 0},
                        Step{start + 175 * ms, 2}}) {
    // Adding 10 ms keeps the label of the step before the start at 0 instead of a huge unsigned
    // number.
    EXPECT_EQ(shown(feed.take_picture(s.at)), s.frame) << (s.at - start + 10 * ms) / ms;
  }
}

TEST(AnimatedPicture, OnlyAnimatedFilesGetAFeed) {
  // The process id keeps test runs at the same time out of each other's folder.
  const auto dir = fs::temp_directory_path() / ("corvalith-animated-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto make = [&](const std::string& name, const std::string& source) {
    const auto file = dir / name;
    auto made = ChildProcess::start({"/usr/bin/ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                         source, file.string()}});
    EXPECT_TRUE(made);
    EXPECT_EQ(made->wait(), 0) << name;
    return file;
  };
  // 0.06 s at 50 frames a second makes three frames.
  const auto gif = open_picture_source(spec::Image{make("a.gif", "testsrc=s=16x16:r=50:d=0.06").string()}, 0);
  ASSERT_TRUE(gif) << engine_error_text(gif.error());
  EXPECT_TRUE(gif->feed);
  EXPECT_EQ(gif->first.width, 16U);
  // 0.04 s at the default 25 frames a second is a single frame.
  const auto still = open_picture_source(spec::Image{make("b.png", "color=s=8x4:d=0.04").string()}, 0);
  ASSERT_TRUE(still) << engine_error_text(still.error());
  EXPECT_FALSE(still->feed);
  EXPECT_EQ(still->first.height, 4U);
  EXPECT_FALSE(open_picture_source(spec::Image{(dir / "missing.gif").string()}, 0));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace corvalith::ziroraraz
