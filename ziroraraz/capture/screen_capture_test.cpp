/*
 * Runs the X11 capture feeds against an Xvfb server holding windows of known colours and checks
 * the pixels, sizes, errors and counters that come back. Tests that capture build a
 * `PaintedScreen` first, since the open functions are told no display, then play the frame by
 * calling `take_picture` every few milliseconds. Two measures are kept apart: `frame_looks` counts
 * pictures handed to the frame, `pictures_read` those read from the X server. The display lookup
 * at the end works on plain records and needs no server.
 */
#include "ziroraraz/capture/screen_capture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "ziroraraz/capture/device_opener.hpp"
#include "ziroraraz/capture/x11_targets.hpp"

// After our own headers: Xlib's macros (None, Bool) would rename their names.
#include "ziroraraz/capture/x11_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

using testing::PaintedScreen;
using testing::wait_picture;

// The caller keeps x and y inside the picture, as nothing is checked here. Rows are packed: in a
// picture 320 wide, pixel (41, 31) starts at byte (31 * 320 + 41) * 4 = 39844.
std::array<int, 4> bgra_at(const ScreenPicture& p, std::uint32_t x, std::uint32_t y) {
  const auto* px = p.bytes->data() + (static_cast<std::size_t>(y) * p.width + x) * 4;
  return {px[0], px[1], px[2], px[3]};
}

EngineParams canvas(std::uint32_t w, std::uint32_t h, std::uint32_t fps = 60) {
  EngineParams p;
  p.width = w;
  p.height = h;
  // The rate sets the grid that spaces the reads: 60 gives about 17 ms, the 10 of the burst test
  // gives 100 ms.
  p.fps = fps;
  return p;
}

using Bgra = std::array<int, 4>;
// The windows are painted with 0xRRGGBB values while pictures hold blue first, so 0x3366CC comes
// back as CC, 66, 33.
constexpr Bgra kBlue{0xCC, 0x66, 0x33, 255};  // 0x3366CC
constexpr Bgra kGreen{0, 0xFF, 0, 255};

// Looks as the frame does, every 5 ms, until a picture shows `want` at (x, y).
bool wait_colour(PictureFeed& feed, std::uint32_t x, std::uint32_t y, const Bgra& want) {
  // 400 looks 5 ms apart give a change at least 2 s to arrive.
  for (int i = 0; i < 400; ++i) {
    if (auto p = feed.take_picture(0)) {
      const auto& picture = std::get<ScreenPicture>(*p);
      // The size is checked before the pixel because a picture from before a resize can still
      // arrive: (99, 79) lies outside one of 64x48.
      if (x < picture.width && y < picture.height && bgra_at(picture, x, y) == want) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The frame's looks for a while; how many of them brought a picture.
int frame_looks(PictureFeed& feed, std::chrono::milliseconds how_long) {
  int pictures = 0;
  for (const auto end = std::chrono::steady_clock::now() + how_long; std::chrono::steady_clock::now() < end;) {
    if (feed.take_picture(0)) ++pictures;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return pictures;
}

// `value()` throws for a feed that has no X11 stats, so a wrong kind of feed fails the test
// instead of counting as 0 pictures.
std::uint64_t pictures_read(const PictureFeed& feed) { return x11_capture_stats(feed).value().pictures; }

TEST(ScreenCapture, ReadsTheDisplayWithAKnownWindowOnIt) {
  PaintedScreen x;
  ASSERT_NE(x.d(), nullptr) << "Xvfb didn't start";
  x.window(40, 30, 64, 48, 0x3366CC, "blue");
  const auto displays = list_display_records();
  ASSERT_EQ(displays.size(), 1U);
  EXPECT_EQ(displays[0].width, 320);
  EXPECT_EQ(displays[0].height, 240);

  spec::ScreenCapture s;
  s.capture_cursor = false;
  auto feed = open_screen_feed(s, canvas(1920, 1080));
  ASSERT_TRUE(feed) << engine_error_text(feed.error());
  const auto p = wait_picture(**feed);
  ASSERT_EQ(p.width, 320U);  // never enlarged
  ASSERT_EQ(p.height, 240U);
  // The window covers columns 40 to 103 and rows 30 to 77, so (103, 77) is its last pixel and
  // (104, 78) is already background.
  EXPECT_EQ(bgra_at(p, 41, 31), (std::array<int, 4>{0xCC, 0x66, 0x33, 255}));
  EXPECT_EQ(bgra_at(p, 103, 77), (std::array<int, 4>{0xCC, 0x66, 0x33, 255}));
  EXPECT_EQ(bgra_at(p, 104, 78), (std::array<int, 4>{0, 0, 0, 255}));
  EXPECT_EQ(bgra_at(p, 5, 200), (std::array<int, 4>{0, 0, 0, 255}));

  // Fitted into a smaller canvas, aspect kept.
  auto small = open_screen_feed(s, canvas(160, 160));
  ASSERT_TRUE(small);
  const auto q = wait_picture(**small);
  // 320x240 into 160x160 is limited by the width: the scale is 0.5 and the height becomes 120, not
  // 160.
  EXPECT_EQ(q.width, 160U);
  EXPECT_EQ(q.height, 120U);
  // At half size (30, 25) shows about (60, 50) of the display, which is inside the blue window.
  EXPECT_EQ(bgra_at(q, 30, 25), (std::array<int, 4>{0xCC, 0x66, 0x33, 255}));
  EXPECT_FALSE((*feed)->progress().error);
  EXPECT_GT((*feed)->progress().delivered, 0U);
}

TEST(ScreenCapture, ReadsACoveredWindowWholeAndNoticesItClose) {
  PaintedScreen x;
  ASSERT_NE(x.d(), nullptr) << "Xvfb didn't start";
  const Window green = x.window(10, 10, 80, 60, 0x00FF00, "green window");
  // In the green window's own coordinates the red one begins at (40, 30), so it hides the lower
  // right quarter of the 80x60 picture.
  x.window(50, 40, 100, 100, 0xFF0000, "red on top");

  const auto windows = list_windows();
  ASSERT_EQ(windows.size(), 2U);
  EXPECT_EQ(windows[0].title, "green window");
  EXPECT_EQ(windows[0].app, "Painter");

  // The saved handle is stale: the title finds the window again.
  spec::WindowCapture w{"Painter", "green window", 0x7FFFFFF0, false};
  auto feed = make_device_opener()(w, canvas(1920, 1080));
  ASSERT_TRUE(feed) << engine_error_text(feed.error());
  const auto p = wait_picture(**feed);
  ASSERT_EQ(p.width, 80U);
  ASSERT_EQ(p.height, 60U);
  for (const auto& [px, py] : {std::pair{0U, 0U}, {79U, 59U}, {60U, 45U}}) {  // the last one lies under the red window
    EXPECT_EQ(bgra_at(p, px, py), (std::array<int, 4>{0, 0xFF, 0, 255})) << px << "," << py;
  }

  XDestroyWindow(x.d(), green);
  // XSync returns once the server has handled the destroy, so the wait below measures only how
  // long the capture takes to notice.
  XSync(x.d(), False);
  std::optional<std::string> fault;
  for (int i = 0; i < 300 && !fault; ++i) {
    // The error turns up in `progress()` without a call to `take_picture`; the loop allows it
    // about 3 s.
    fault = (*feed)->progress().error;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(fault, "what it captured closed");

  // An app's sound is found by its window; without one there is nothing to hear.
  EXPECT_EQ(engine_error_text(make_device_opener()(spec::AppAudio{"Nowhere"}, canvas(64, 64)).error()),
            "Nowhere has no window open");

  EXPECT_EQ(engine_error_text(open_window_feed({"", "", 0, true}, canvas(64, 64)).error()),
            "its window is closed (open it, or pick the window again)");
  EXPECT_EQ(engine_error_text(open_window_feed({"", "gone", 77, true}, canvas(64, 64)).error()),
            "that window is closed");
}

TEST(ScreenCapture, ReadsAgainOnlyWhenTheContentChanged) {
  for (const bool whole_screen : {true, false}) {
    SCOPED_TRACE(whole_screen ? "screen" : "window");
    PaintedScreen x;
    ASSERT_NE(x.d(), nullptr) << "Xvfb didn't start";
    const Window win = x.window(40, 30, 64, 48, 0x3366CC, "painted");
    spec::ScreenCapture screen;
    screen.capture_cursor = false;
    auto feed = whole_screen ? open_screen_feed(screen, canvas(320, 240))
                             : open_window_feed({"Painter", "painted", static_cast<std::uint32_t>(win), false},
                                                canvas(320, 240));
    ASSERT_TRUE(feed) << engine_error_text(feed.error());
    // A screen picture uses display coordinates, where (50, 50) is inside the window at (40, 30).
    // A window picture starts at the window's own corner and is 48 high, so 50 would fall outside
    // it and 10 is used.
    const std::uint32_t at = whole_screen ? 50 : 10;
    ASSERT_TRUE(wait_colour(**feed, at, at, kBlue));
    EXPECT_TRUE(x11_capture_stats(**feed)->change_driven);
    EXPECT_TRUE((*feed)->progress().on_changes);

    // Still: the frame keeps looking, nothing is read and nothing handed over.
    (void)frame_looks(**feed, std::chrono::milliseconds(100));
    // The looks before this let late reports from opening and the first paint settle; otherwise
    // they would count as reads of a still picture.
    const auto still = pictures_read(**feed);
    EXPECT_EQ(frame_looks(**feed, std::chrono::milliseconds(300)), 0);
    // Checked as well as the looks: a feed that read the same content again and merely kept it
    // back would pass the line above.
    EXPECT_EQ(pictures_read(**feed), still);

    x.paint(win, 0x00FF00);
    EXPECT_TRUE(wait_colour(**feed, at, at, kGreen));
    EXPECT_GT(x11_capture_stats(**feed)->changes, 0U);
    EXPECT_FALSE((*feed)->progress().error);
  }
}

TEST(ScreenCapture, APointerThatMovesIsAChangeWhenTheCaptureDrawsIt) {
  PaintedScreen x;
  ASSERT_NE(x.d(), nullptr) << "Xvfb didn't start";
  spec::ScreenCapture screen;
  screen.capture_cursor = true;
  auto feed = open_screen_feed(screen, canvas(320, 240));
  ASSERT_TRUE(feed) << engine_error_text(feed.error());
  (void)wait_picture(**feed);
  (void)frame_looks(**feed, std::chrono::milliseconds(100));
  EXPECT_EQ(frame_looks(**feed, std::chrono::milliseconds(150)), 0) << "a pointer at rest changes nothing";
  // With no source window, the pointer goes to (200, 150) of the root wherever it was.
  // `X11ChangeWatch` counts any new position over the root as a change.
  XWarpPointer(x.d(), 0, DefaultRootWindow(x.d()), 0, 0, 0, 0, 200, 150);
  XSync(x.d(), False);
  EXPECT_GT(frame_looks(**feed, std::chrono::milliseconds(200)), 0) << "the picture shows where the pointer went";
}

TEST(ScreenCapture, ABurstOfChangesIsReadAtMostOnceAnIntervalAndEndsOnItsLastPicture) {
  PaintedScreen x;
  ASSERT_NE(x.d(), nullptr) << "Xvfb didn't start";
  const Window win = x.window(0, 0, 64, 48, 0x3366CC, "flicker");
  // 10 frames a second make the grid 100 ms, wide against the 5 ms between the paints below.
  auto feed = open_window_feed({"Painter", "flicker", static_cast<std::uint32_t>(win), false}, canvas(320, 240, 10));
  ASSERT_TRUE(feed) << engine_error_text(feed.error());
  ASSERT_TRUE(wait_colour(**feed, 5, 5, kBlue));
  (void)frame_looks(**feed, std::chrono::milliseconds(150));
  const auto before = pictures_read(**feed);

  // A change every 5 ms for 0.4 s against a grid of 100 ms, the frame looking as often.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 80; ++i) {
    // The colours alternate so that each paint really changes the content. Neither is green, which
    // marks the last change.
    x.paint(win, i % 2 == 0 ? 0xFF0000 : 0x0000FF);
    (void)(*feed)->take_picture(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  x.paint(win, 0x00FF00);
  // The grid lets a picture through 0.9 of an interval early: one more than whole intervals.
  const auto intervals = static_cast<std::uint64_t>(
      std::chrono::ceil<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count() / 100 + 1);
  const auto during = pictures_read(**feed) - before;
  EXPECT_GE(during, 2U) << "a burst holds pictures back, it doesn't stop them";
  // The limit follows the time measured, so a slow machine doesn't break it: a burst of 430 ms
  // gives 430 / 100 + 1 = 5 intervals, and up to 6 pictures.
  EXPECT_LE(during, intervals + 1);

  // The last change was held back: the frame takes it once the grid allows.
  EXPECT_TRUE(wait_colour(**feed, 5, 5, kGreen));
  // One more than the limit above, for the held-back green picture read after the burst.
  EXPECT_LE(pictures_read(**feed) - before, intervals + 2);
}

TEST(ScreenCapture, FollowsAResizedWindowAndKeepsItsLastPictureWhileHidden) {
  PaintedScreen x;
  ASSERT_NE(x.d(), nullptr) << "Xvfb didn't start";
  const Window win = x.window(0, 0, 64, 48, 0x3366CC, "sized");
  auto feed = open_window_feed({"Painter", "sized", static_cast<std::uint32_t>(win), false}, canvas(320, 240));
  ASSERT_TRUE(feed) << engine_error_text(feed.error());
  EXPECT_EQ(wait_picture(**feed).width, 64U);

  XResizeWindow(x.d(), win, 100, 80);
  XSync(x.d(), False);
  // (99, 79) is the last pixel of the 100x80 window and lies outside the old 64x48, so only a
  // picture of the new size can match.
  ASSERT_TRUE(wait_colour(**feed, 99, 79, kBlue)) << "the picture follows the new size";

  XUnmapWindow(x.d(), win);
  XSync(x.d(), False);
  // Unmapping must bring neither an empty picture nor an error; the frame gets nothing new and
  // goes on with what it has.
  EXPECT_EQ(frame_looks(**feed, std::chrono::milliseconds(150)), 0);
  EXPECT_FALSE((*feed)->progress().error) << "hidden isn't closed";
  x.paint(win, 0x00FF00);
  XMapWindow(x.d(), win);
  XSync(x.d(), False);
  // Green was never seen before the window was hidden, so a match proves a fresh read after it was
  // mapped again.
  EXPECT_TRUE(wait_colour(**feed, 50, 40, kGreen));
}

TEST(ScreenCapture, WithoutDamageReportsItReadsEveryFrame) {
  // With `false` the capture gets no damage reports, which `change_driven` confirms below.
  PaintedScreen x(false);
  ASSERT_NE(x.d(), nullptr) << "Xvfb didn't start";
  const Window win = x.window(0, 0, 64, 48, 0x3366CC, "polled");
  auto feed = open_window_feed({"Painter", "polled", static_cast<std::uint32_t>(win), false}, canvas(320, 240));
  ASSERT_TRUE(feed) << engine_error_text(feed.error());
  ASSERT_TRUE(wait_colour(**feed, 5, 5, kBlue));
  EXPECT_FALSE(x11_capture_stats(**feed)->change_driven);
  EXPECT_FALSE((*feed)->progress().on_changes);
  // The same look at a still window brings 0 pictures when the capture is driven by changes.
  EXPECT_GT(frame_looks(**feed, std::chrono::milliseconds(100)), 0) << "still, and read all the same";
  x.paint(win, 0x00FF00);
  EXPECT_TRUE(wait_colour(**feed, 5, 5, kGreen));
}

TEST(ScreenCapture, FindsTheDisplayASourceNames) {
  // The second display lies left of the first: it starts at -1280 and is 1280 wide, so it ends
  // where HDMI-1 begins.
  const std::vector<DisplayRecord> displays{{"HDMI-1", "HDMI-1", 0, 0, 1920, 1080},
                                            {"DP-2", "DP-2", -1280, 0, 1280, 1024}};
  struct Case {
    std::uint32_t position;
    std::optional<std::string> id;
    const char* want;  // the id found, or the error
  };
  // A matching id wins over the position, whatever its case or outer spaces: " dp-2 " finds DP-2
  // although position 0 is HDMI-1. "Dummy" falls back to the position, but an unknown "VGA-9" is
  // an error even though position 0 exists. Messages count from 1, so position 2 is "display 3";
  // 0xFFFFFFFF has no next 32-bit number and gets the text without one.
  const Case cases[] = {
      {0, std::string(" dp-2 "), "DP-2"},
      {1, std::string("Dummy"), "DP-2"},
      {0, std::nullopt, "HDMI-1"},
      {0, std::string("VGA-9"), "that display isn't connected (plug it in, or pick the display again)"},
      {2, std::nullopt, "display 3 isn't connected (plug it in, or pick the display again)"},
      {0xFFFFFFFF, std::nullopt, "that display isn't connected (plug it in, or pick the display again)"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto found = find_display(displays, c.position, c.id, error);
    // One string stands for either outcome, so a lookup that fails must also fill `error`.
    EXPECT_EQ(found ? found->id : error, c.want);
  }
}

}  // namespace
}  // namespace corvalith::ziroraraz
