// The watchdog over real captures: a camera stood in by FFmpeg's test source, opened
// through the engine's device opener, whose FFmpeg dies and is opened again; a window
// capture whose picture stays still, which is left running.
#include "ziroraraz/engine/sources/source_watchdog.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ziroraraz/capture/device_opener.hpp"
#include "ziroraraz/engine/engine_test_support.hpp"
#include "ziroraraz/engine/frame/engine_frame.hpp"

// After our own headers: Xlib's macros (None, Bool) would rename their names.
#include "ziroraraz/capture/x11_test_support.hpp"

namespace corvalith::ziroraraz {
namespace {

using testing::PaintedScreen;
using testing::wait_picture;

TEST(SourceWatchdog, ReopensACameraWhoseProcessDied) {
  std::atomic<int> opens{0};
  CaptureDevices devices;
  devices.cameras = [] { return std::vector<CameraEntry>{{"/dev/video0", "Test Camera"}}; };
  devices.camera_input = [&](const std::string& device, const std::vector<std::string>&) {
    EXPECT_EQ(device, "/dev/video0");
    // The first FFmpeg ends after a third of a second, as a camera unplugged would.
    return std::vector<std::string>{"-f", "lavfi", "-i",
                                    opens++ == 0 ? "color=c=red:s=64x48:r=30:d=0.33" : "color=c=blue:s=64x48:r=30"};
  };
  testing::ManualClock clock;
  auto shared = std::make_shared<EngineShared>();
  shared->clock = &clock;
  shared->services.open_device = make_device_opener(devices);
  const spec::Camera camera{"Test Camera", 30, std::nullopt};

  auto feed = shared->services.open_device(camera, shared->state.params);
  ASSERT_TRUE(feed) << engine_error_text(feed.error());
  SourceEntry entry;
  entry.kind = SourceKind::Camera;
  entry.is_device = true;
  entry.spec = camera;
  entry.feed = *feed;
  shared->state.sources[5] = std::move(entry);

  std::optional<std::string> error;
  for (int i = 0; i < 500 && !error; ++i) {
    error = (*feed)->progress().error;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(error) << "the first camera process never ended";
  EXPECT_GE((*feed)->progress().delivered, 5U);

  run_source_watchdog(shared, clock.now_ns());
  for (int i = 0; i < 1000 && (shared->reopen_workers.load() != 0 || opens.load() < 2); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::shared_ptr<PictureFeed> reopened;
  {
    std::lock_guard lock(shared->lock);
    reopened = shared->state.sources.at(5).feed;
  }
  ASSERT_NE(reopened, nullptr);
  ASSERT_NE(reopened, *feed);
  EXPECT_EQ(opens.load(), 2);
  std::optional<SourcePicture> picture;
  for (int i = 0; i < 500 && !picture; ++i) {
    picture = reopened->take_picture(0);
    if (!picture) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(picture);
  EXPECT_FALSE(reopened->progress().error);
}

TEST(SourceWatchdog, LeavesAStillWindowCaptureRunning) {
  PaintedScreen x;
  ASSERT_NE(x.d(), nullptr) << "Xvfb didn't start";
  x.window(0, 0, 64, 48, 0x3366CC, "still");
  testing::ManualClock clock;
  auto shared = std::make_shared<EngineShared>();
  shared->clock = &clock;
  shared->services.open_device = make_device_opener();
  const spec::WindowCapture still{"Painter", "still", 0, false};
  auto feed = shared->services.open_device(still, shared->state.params);
  ASSERT_TRUE(feed) << engine_error_text(feed.error());
  (void)wait_picture(**feed);
  SourceEntry entry;
  entry.kind = SourceKind::WindowCapture;
  entry.is_device = true;
  entry.spec = still;
  entry.feed = *feed;
  shared->state.sources[3] = std::move(entry);

  // Far past the stall time with no new picture: nothing changed, so nothing is wrong.
  for (int pass = 0; pass < 3; ++pass) run_source_watchdog(shared, clock.now_ns() + pass * 6 * kNanosPerSecond);
  EXPECT_EQ(shared->reopen_workers.load(), 0);
  std::lock_guard lock(shared->lock);
  EXPECT_EQ(shared->state.sources.at(3).feed, *feed);
}

}  // namespace
}  // namespace corvalith::ziroraraz
