#include "ziroraraz/capture/capture_still.hpp"

#include <gtest/gtest.h>

#include <array>

// After our own headers: Xlib's macros (None, Bool) would rename their names.
#include "ziroraraz/capture/x11_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

using Rgba = std::array<int, 4>;

Rgba rgba_at(const StillPicture& p, std::uint32_t x, std::uint32_t y) {
  const auto* px = p.rgba.data() + (static_cast<std::size_t>(y) * p.width + x) * 4;
  return {px[0], px[1], px[2], px[3]};
}

// The 320 by 240 screen at 160 wide: its shape kept, its colours in RGBA order.
TEST(CaptureStill, ADisplayStillIsTheScreenAtTheAskedWidth) {
  testing::PaintedScreen screen;
  screen.window(0, 0, 160, 240, 0x3366CC, "left half");
  auto still = take_display_still(0, 160);
  ASSERT_TRUE(still) << to_text(still.error());
  EXPECT_EQ(still->width, 160U);
  EXPECT_EQ(still->height, 120U);
  ASSERT_EQ(still->rgba.size(), 160U * 120 * 4);
  EXPECT_EQ(rgba_at(*still, 20, 60), (Rgba{0x33, 0x66, 0xCC, 255}));
  EXPECT_EQ(rgba_at(*still, 140, 60), (Rgba{0, 0, 0, 255}));
  EXPECT_FALSE(take_display_still(7, 160)) << "no seventh display";
}

TEST(CaptureStill, AWindowStillIsThatWindowAlone) {
  testing::PaintedScreen screen;
  const Window win = screen.window(40, 40, 100, 50, 0x00FF00, "green");
  auto still = take_window_still(static_cast<std::uint32_t>(win), 64);
  ASSERT_TRUE(still) << to_text(still.error());
  EXPECT_EQ(still->width, 64U);
  EXPECT_EQ(still->height, 32U);
  EXPECT_EQ(rgba_at(*still, 2, 2), (Rgba{0, 0xFF, 0, 255}));
  // A window that isn't there is a failure, not an empty picture.
  auto gone = take_window_still(0x7ffffff0U, 64);
  ASSERT_FALSE(gone);
  EXPECT_EQ(to_text(gone.error()), "that window is closed");
}

// The camera stood in by FFmpeg's test source, and one the kernel doesn't list.
TEST(CaptureStill, ACameraStillComesFromTheDeviceOrSaysWhyNot) {
  CaptureDevices devices;
  devices.cameras = [] { return std::vector<CameraEntry>{{"/dev/video4", "Test Cam"}}; };
  devices.camera_input = [](const std::string&, const std::vector<std::string>&) {
    return std::vector<std::string>{"-f", "lavfi", "-i", "color=c=red:s=640x480:r=30"};
  };
  auto still = take_camera_still("Test Cam", 100, devices);
  ASSERT_TRUE(still) << to_text(still.error());
  EXPECT_EQ(still->width, 100U);
  EXPECT_EQ(still->height, 75U);
  const auto px = rgba_at(*still, 50, 37);
  EXPECT_GT(px[0], 240);
  EXPECT_LT(px[1], 15);

  auto missing = take_camera_still("/dev/video9", 100, devices);
  ASSERT_FALSE(missing);
  EXPECT_EQ(to_text(missing.error()), "that camera isn't connected");
}

}  // namespace
}  // namespace corvalith::ziroraraz
