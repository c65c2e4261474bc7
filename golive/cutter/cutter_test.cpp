/*
 * Checks the cutter's pure parts by exact text and bytes, and its two asynchronous pieces on a
 * real runtime. The settings, filter graph, command line and FLV tag tests compare whole results,
 * so a change of wording or argument order shows up here. The error reader gets a real pipe, and
 * the wait gets real watch channels whose values are sent before it starts.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>

#include "base/async/runtime.hpp"
#include "golive/cutter/cut_command.hpp"
#include "golive/cutter/cutter_tasks.hpp"
#include "golive/flv/flv_tag_bytes.hpp"

namespace corvalith::golive {
namespace {

CutConfig cut(CutLayout layout) {
  CutConfig c;
  c.layout = layout;
  return c;
}

TEST(CheckCutConfig, BoxesSizesAndRanges) {
  CutConfig game_only = cut(CutLayout::GameOnly);
  // A box without any size would be refused if it were checked at all.
  game_only.camera = {0, 0, 0, 0};
  EXPECT_TRUE(check_cut_config(game_only)) << "game_only never looks at the camera box";
  struct Case {
    CutBox box;
    std::string want;
  };
  // The edge has a small tolerance: 0.5 + 0.5001 ends 0.0001 outside and passes, 0.5 + 0.5002
  // doesn't. NaN compares false with every bound, so the check has to refuse it explicitly or by
  // the way its conditions are written.
  const Case boxes[] = {
      {{0, 0, 0.019, 0.5}, "game: the box must be inside the picture and not tiny."},
      {{0.5, 0, 0.5001, 1}, ""},
      {{0.5, 0, 0.5002, 1}, "game: the box goes past the edge of the picture."},
      {{std::nan(""), 0, 0.5, 0.5}, "game: the box must be inside the picture and not tiny."},
  };
  for (const auto& c : boxes) {
    const auto r = check_cut_box(c.box, "game");
    EXPECT_EQ(r ? std::string() : r.error(), c.want);
  }
  CutConfig c = cut(CutLayout::CameraTop);
  c.camera_share = 61;
  EXPECT_EQ(check_cut_config(c).error(), "camera_share: 20 to 60 percent of the height.");
  c = cut(CutLayout::CameraTop);
  // Only the width changes, which shows that width and height are checked as a pair.
  c.width = 720;
  EXPECT_EQ(check_cut_config(c).error(), "size: 1080×1920 or 720×1280.");
  c = cut(CutLayout::CameraTop);
  c.fps = 25;
  EXPECT_EQ(check_cut_config(c).error(), "fps: 30 or 60.");
  c = cut(CutLayout::CameraTop);
  c.kbps = 999;
  EXPECT_EQ(check_cut_config(c).error(), "kbps: 1,000 to 12,000.");
}

TEST(CutterFilterGraph, EachLayoutsGraph) {
  CutConfig top = cut(CutLayout::CameraTop);
  // A third of 1920×1080 gives the 640:360 crop; 0.25 and 0.5 of 1920 give the game's offset 480
  // and width 960. The two bands, 728 and 1192, add up to the full height of 1920.
  top.camera = {0, 0, 1.0 / 3, 1.0 / 3};
  top.game = {0.25, 0, 0.5, 1};
  EXPECT_EQ(cutter_filter_graph(top, 1920, 1080),
            "[0:v]split=2[c][g];[c]crop=640:360:0:0,scale=1080:728:force_original_aspect_ratio=increase,crop=1080:728[top];"
            "[g]crop=960:1080:480:0,scale=1080:1192:force_original_aspect_ratio=increase,crop=1080:1192[bottom];"
            "[top][bottom]vstack=inputs=2,fps=30,format=yuv420p[v]");
  // The camera keeps its shape here: 452 × 360 / 640 is 254.25, written as 254. The game fills the
  // whole 1080×1920 behind it.
  CutConfig small = top;
  small.layout = CutLayout::SmallCamera;
  EXPECT_EQ(cutter_filter_graph(small, 1920, 1080),
            "[0:v]split=2[c][g];[g]crop=960:1080:480:0,scale=1080:1920:force_original_aspect_ratio=increase,crop=1080:1920[bg];"
            "[c]crop=640:360:0:0,scale=452:254[cam];[bg][cam]overlay=585:57,fps=30,format=yuv420p[v]");
  // A source of 0×0 still gives a 2:2 crop, not an empty one.
  EXPECT_EQ(cutter_filter_graph(cut(CutLayout::GameOnly), 0, 0),
            "[0:v]crop=2:2:0:0,scale=1080:1920:force_original_aspect_ratio=increase,crop=1080:1920,fps=30,format=yuv420p[v]");
}

TEST(CutterFfmpegArgs, TheWholeCommandLine) {
  const auto args = cutter_ffmpeg_args(cut(CutLayout::GameOnly), 1280, 720, "libx264", "rtmp://127.0.0.1:1/live/kv");
  const std::vector<std::string> head{"-hide_banner", "-loglevel", "warning", "-nostdin", "-fflags", "+genpts",
                                      "-analyzeduration", "1000000", "-probesize", "1000000", "-hwaccel", "auto",
                                      "-f", "flv", "-i", "pipe:0", "-filter_complex"};
  // The comparison below reads head.size() arguments without looking for the end of args.
  ASSERT_GT(args.size(), head.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), args.begin()));
  // The graph between head and tail has its own test. A keyframe distance of 60 is two seconds at
  // 30 fps, and the buffer is twice the bitrate.
  const std::vector<std::string> tail{"-map", "[v]", "-map", "0:a?", "-c:v", "libx264", "-b:v", "4500k", "-maxrate",
                                      "4500k", "-bufsize", "9000k", "-g", "60", "-preset", "veryfast", "-tune",
                                      "zerolatency", "-c:a", "copy", "-f", "flv", "rtmp://127.0.0.1:1/live/kv"};
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), args.end() - static_cast<std::ptrdiff_t>(tail.size())));
  EXPECT_EQ(cutter_encoder_order(true), (std::vector<CutterEncoder>{{"libx264", "the processor"}}));
  EXPECT_EQ(cutter_encoder_order(false).size(), 4U);
}

TEST(FlvTagBytes, HeaderBodyAndPreviousSize) {
  // An empty body still makes 15 bytes: the 11 of the tag header, then four that hold that size.
  EXPECT_EQ(flv_tag_bytes(9, 0, {}), (Bytes{9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 11}));
  // 16777216 is 2^24, one more than three bytes can hold, so the three low time bytes are 0 and
  // the extension byte after them is 1.
  const Bytes t = flv_tag_bytes(8, 16777216, Bytes{0xAF});
  EXPECT_EQ(Bytes(t.begin() + 4, t.begin() + 8), (Bytes{0, 0, 0, 1}));
}

TEST(CutterStderr, KeepsTheLastLineCutAtThreeHundredCharacters) {
  LastLine slot;
  EXPECT_TRUE(note_stderr_line(slot, "Error opening output\r"));
  EXPECT_TRUE(note_stderr_line(slot, "    "));
  EXPECT_EQ(slot.get(), "Error opening output");
  (void)note_stderr_line(slot, std::string(1000, 'x'));
  EXPECT_EQ(slot.get().size(), 300U);
  std::string multi;
  // Each é takes two bytes, so the 300 characters kept are 600 bytes.
  for (int i = 0; i < 301; ++i) multi += "é";
  (void)note_stderr_line(slot, multi);
  EXPECT_EQ(slot.get().size(), 600U) << "300 characters, never half of one";
  EXPECT_FALSE(note_stderr_line(slot, "\xFF"));

  async::Runtime runtime({.workers = 1});
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  // Short enough to sit in the pipe before anything reads it. The blank last line must not replace
  // the message before it.
  const std::string text = "frame=1\r\nconversion failed!\r\n   \n";
  ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fds[1]);
  auto shared = std::make_shared<LastLine>();
  ASSERT_FALSE(async::block_on(runtime.executor(), cutter_stderr_task(fds[0], shared)));
  EXPECT_EQ(shared->get(), "conversion failed!");
}

TEST(CutterWait, EndsOnTheStopOrTheWantedState) {
  async::Runtime runtime({.workers = 1});
  auto [stop_tx, stop_rx] = async::watch(false);
  auto [state_tx, state_rx] = async::watch<std::uint8_t>(0);
  // Sent before the wait begins, so no later change will announce it.
  state_tx.send(3);
  auto got = async::block_on(runtime.executor(), cutter_wait_stop_or_state(stop_rx, state_rx, 3));
  EXPECT_EQ(got.value(), CutterWake::State) << "a state already there completes at once";
  stop_tx.send(true);
  // State 9 is never sent, so only the stop can end this wait.
  got = async::block_on(runtime.executor(), cutter_wait_stop_or_state(stop_rx, state_rx, 9));
  EXPECT_EQ(got.value(), CutterWake::Stop);
}

}  // namespace
}  // namespace corvalith::golive
