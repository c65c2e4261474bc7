/*
 * Runs the thumbnail functions against fake feeds, and once against a painted X11 screen. opener
 * builds a SourceOpener that either refuses with a given text or returns a fresh LateFeed, so each
 * request counts its takes from 0. kQuick sets both waits to 60 ms, which keeps the cases that run
 * into the timeout short.
 */
#include "ziroraraz/engine/status/device_thumbnails.hpp"

#include <gtest/gtest.h>

#include <chrono>

// After our own headers: Xlib's macros (None, Bool) would rename their names.
#include "ziroraraz/capture/x11_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

using namespace std::chrono_literals;

// A device whose first picture comes after `after` takes (none when negative).
struct LateFeed final : PictureFeed {
  LateFeed(std::uint32_t w, std::uint32_t h, int after) : width(w), height(h), after(after) {}
  std::optional<SourcePicture> take_picture(std::uint64_t) override {
    // With after = 2 the first two takes give nothing and the third gives the picture. A negative
    // value returns before takes is counted.
    if (after < 0 || takes++ < after) return std::nullopt;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < bytes->size(); i += 4) {
      (*bytes)[i] = 200;  // blue, red swapped on the way: a screen's BGRA
      (*bytes)[i + 3] = 255;
    }
    return SourcePicture(ScreenPicture{bytes, width, height});
  }
  std::uint32_t width, height;
  int after;
  int takes = 0;
};

SourceOpener opener(std::uint32_t w, std::uint32_t h, int after, std::optional<std::string> refuse = {}) {
  // The values are captured by copy, since the opener is called after this function has returned.
  return [=](const SourceSpec&, const EngineParams&) -> EngineResult<std::shared_ptr<PictureFeed>> {
    if (refuse) return std::unexpected(message_error(*refuse));
    return std::make_shared<LateFeed>(w, h, after);
  };
}

const ThumbnailTiming kQuick{60ms, 60ms, 1ms};
const CancelFlag kNotCancelled = std::make_shared<std::atomic<bool>>(false);

TEST(DeviceThumbnails, SizesAndPixels) {
  // In order: 320 * 720 / 1280 = 180; size 10 is raised to 64, giving 36 rows; 1000 is lowered to
  // 320; 200 is already narrow enough and stays; 3 rows would shrink to 0 and are kept at 1.
  struct Case {
    std::uint32_t w, h, size, out_w, out_h;
  } cases[] = {{1280, 720, 320, 320, 180}, {1280, 720, 10, 64, 36}, {1280, 720, 1000, 320, 180},
               {200, 100, 320, 200, 100}, {4000, 3, 320, 320, 1}};
  for (const auto& c : cases) {
    // The feed gives nothing twice, so each case also goes through the polling loop.
    auto t = camera_thumbnail("cam", c.size, kNotCancelled, opener(c.w, c.h, 2), kQuick);
    ASSERT_TRUE(t) << engine_error_text(t.error());
    EXPECT_EQ(t->width, c.out_w) << c.w << " at " << c.size;
    EXPECT_EQ(t->height, c.out_h) << c.w << " at " << c.size;
    ASSERT_EQ(t->bytes.size(), static_cast<std::size_t>(c.out_w) * c.out_h * 4);
    EXPECT_EQ(t->bytes[0], 0);
    EXPECT_EQ(t->bytes[2], 200) << "an even colour stays even through the filter, in RGBA";
    EXPECT_EQ(t->bytes[t->bytes.size() - 1], 255);
  }
  // The fake ignores the bound of 100 by 100 that the request sets, so scale_thumbnail does the
  // shrinking: 100 * 480 / 640 = 75.
  auto screen = screen_thumbnail(0, 100, kNotCancelled, opener(640, 480, 0), kQuick);
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->width, 100U);
  EXPECT_EQ(screen->height, 75U);
}

TEST(DeviceThumbnails, TheFilterAveragesWhatItReduces) {
  Thumbnail stripes{std::vector<std::uint8_t>(8 * 1 * 4, 0), 8, 1};
  // Only red is set. The two results are 1.875 / 3.5 and 1.625 / 3.5 of 255, about 137 and 118,
  // because each triangle is cut off by a different end of the row; hence the tolerance.
  for (std::uint32_t x = 0; x < 8; x += 2) stripes.bytes[x * 4] = 255;  // on, off, on, off…
  const auto half = scale_thumbnail(stripes, 2);
  ASSERT_EQ(half.width, 2U);
  EXPECT_NEAR(half.bytes[0], 128, 20) << "a reduction blends, never picks every other pixel";
  EXPECT_NEAR(half.bytes[4], 128, 20);
}

TEST(DeviceThumbnails, FailuresAndThePickersOutcome) {
  using K = ThumbnailOutcome::Kind;
  auto silent = camera_thumbnail("cam", 320, kNotCancelled, opener(64, 64, -1), kQuick);
  ASSERT_FALSE(silent);
  EXPECT_EQ(engine_error_text(silent.error()), "the camera gave no picture in time");
  EXPECT_EQ(camera_thumbnail_for_picker("cam", 320, kNotCancelled, opener(64, 64, -1), kQuick).kind, K::Unavailable);
  auto screen = screen_thumbnail(0, 320, kNotCancelled, opener(64, 64, -1), kQuick);
  ASSERT_FALSE(screen);
  EXPECT_EQ(engine_error_text(screen.error()), "the screen gave no picture in time");

  auto cancel = std::make_shared<std::atomic<bool>>(true);
  // The flag is set before the call, and the loop looks at it before its first take. The error
  // text shows which way the loop ended.
  auto cancelled = camera_thumbnail("cam", 320, cancel, opener(64, 64, -1), {5s, 5s, 1ms});
  ASSERT_FALSE(cancelled) << "returns at once, not after the wait";
  EXPECT_EQ(engine_error_text(cancelled.error()), "thumbnail request cancelled");

  // The wording decides the kind: this text contains one of the expected phrases, while the crash
  // below contains none and so keeps its text.
  EXPECT_EQ(camera_thumbnail_for_picker("cam", 320, kNotCancelled, opener(1, 1, 0, "the camera isn't connected"), kQuick)
                .kind,
            K::Unavailable);
  const auto failed =
      camera_thumbnail_for_picker("cam", 320, kNotCancelled, opener(1, 1, 0, "the driver crashed"), kQuick);
  EXPECT_EQ(failed.kind, K::Failed);
  EXPECT_EQ(failed.text, "the driver crashed");
  EXPECT_EQ(camera_thumbnail_for_picker("cam", 320, kNotCancelled, opener(640, 360, 0), kQuick).kind, K::Picture);
}

TEST(DeviceThumbnails, TheScreensThumbnailForThePicker) {
  testing::PaintedScreen x;
  ASSERT_NE(x.d(), nullptr) << "Xvfb didn't start";
  x.window(0, 0, 160, 240, 0x3366CC, "blue");
  const auto cancel = std::make_shared<std::atomic<bool>>(false);
  // No opener is given, so this request goes through make_device_opener and a real capture.
  auto t = screen_thumbnail(0, 100, cancel);
  ASSERT_TRUE(t) << engine_error_text(t.error());
  ASSERT_EQ(t->width, 100U);
  ASSERT_EQ(t->height, 74U) << "the capture fits the screen into the bound on even sides";
  const auto at = [&](std::uint32_t px, std::uint32_t py) {
    const auto* q = &t->bytes[(static_cast<std::size_t>(py) * t->width + px) * 4];
    return std::array<int, 4>{q[0], q[1], q[2], q[3]};
  };
  // Both points lie 40 columns away from the window's edge at x = 50, so blending along that edge
  // doesn't reach them.
  EXPECT_EQ(at(10, 40), (std::array<int, 4>{0x33, 0x66, 0xCC, 255})) << "RGBA, left half blue";
  EXPECT_EQ(at(90, 40), (std::array<int, 4>{0, 0, 0, 255}));
}

}  // namespace
}  // namespace corvalith::ziroraraz
