// A camera stood in by FFmpeg's test source, opened through the engine's device
// opener, whose FFmpeg dies and is opened again by the watchdog.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ziroraraz/capture/device_opener.hpp"
#include "ziroraraz/engine/frame/engine_frame.hpp"
#include "ziroraraz/engine/engine_test_support.hpp"
#include "ziroraraz/engine/sources/source_watchdog.hpp"

namespace corvalith::ziroraraz {
namespace {

TEST(CameraCapture, TriesMotionJpegThenTheRequestThenNothing) {
  EXPECT_EQ(camera_attempts({"/dev/video0", 30, std::pair{1280U, 720U}}),
            (std::vector<OpenAttempt>{
                {{"-input_format", "mjpeg", "-video_size", "1280x720", "-framerate", "30"}, 30},
                {{"-video_size", "1280x720", "-framerate", "30"}, 30},
                {{}, std::nullopt}}));
  // With nothing requested, the middle set would equal the empty last one and is left out.
  EXPECT_EQ(camera_attempts({"/dev/video0", std::nullopt, std::nullopt}),
            (std::vector<OpenAttempt>{{{"-input_format", "mjpeg"}, std::nullopt}, {{}, std::nullopt}}));
  const std::vector<CameraEntry> cams{{"/dev/video0", "Integrated Camera"}, {"/dev/video2", "Capture Card"}};
  EXPECT_EQ(resolve_camera_device("Capture Card", cams), "/dev/video2");
  EXPECT_EQ(resolve_camera_device("/dev/video0", cams), "/dev/video0");
  // Only listed cameras: never another file, never an FFmpeg protocol or device.
  for (const char* id : {"", "capture card", "/dev/video9", "/etc/passwd", "tcp://127.0.0.1:9"}) {
    // A well-formed device path is refused too when it is not listed, as /dev/video9 is here.
    EXPECT_FALSE(resolve_camera_device(id, cams)) << id;
  }
}

// Runs real FFmpeg processes: the first feed ends by itself, one watchdog run replaces it, and the
// new feed must deliver a picture. The waits are bounded polls on real time, while the watchdog is
// given the manual clock's time.
TEST(CameraCapture, ADyingCameraProcessIsReopenedByTheWatchdog) {
  // Counts the inputs built and so also picks the source: the first call gets the short red one,
  // later calls an endless blue one.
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
  // 0.33 s at 30 frames a second is about ten pictures; asking for five leaves slack.
  EXPECT_GE((*feed)->progress().delivered, 5U);

  run_source_watchdog(shared, clock.now_ns());
  // Waits about 5 s at most for both signs, since the count rises when the input is built, before
  // the new feed can be in place.
  for (int i = 0; i < 1000 && (shared->reopen_workers->load() != 0 || opens.load() < 2); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::shared_ptr<PictureFeed> reopened;
  {
    std::lock_guard lock(shared->lock);
    reopened = shared->state.sources.at(5).feed;
  }
  ASSERT_NE(reopened, nullptr);
  // The test still holds the first feed, so its address cannot be reused and a different pointer
  // means a new feed.
  ASSERT_NE(reopened, *feed);
  // Two inputs in all means that each open succeeded with its first option set.
  EXPECT_EQ(opens.load(), 2);
  std::optional<SourcePicture> picture;
  for (int i = 0; i < 500 && !picture; ++i) {
    picture = reopened->take_picture(0);
    if (!picture) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(picture);
  EXPECT_FALSE(reopened->progress().error);
}

}  // namespace
}  // namespace corvalith::ziroraraz
