/*
 * Pins the order and content of the camera option sets and the matching of saved ids, with plain
 * data and no device.
 */
#include "ziroraraz/capture/camera_capture.hpp"

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

TEST(CameraCapture, TriesMotionJpegThenTheRequestThenNothing) {
  EXPECT_EQ(camera_attempts({"/dev/video0", 30, std::pair{1280U, 720U}}),
            (std::vector<OpenAttempt>{
                {{"-input_format", "mjpeg", "-video_size", "1280x720", "-framerate", "30"}, 30},
                {{"-video_size", "1280x720", "-framerate", "30"}, 30},
                {{}, std::nullopt}}));
  // Without a size or rate the middle set would be as empty as the last, so only two remain.
  EXPECT_EQ(camera_attempts({"/dev/video0", std::nullopt, std::nullopt}),
            (std::vector<OpenAttempt>{{{"-input_format", "mjpeg"}, std::nullopt}, {{}, std::nullopt}}));
  const std::vector<CameraEntry> cams{{"/dev/video0", "Integrated Camera"}, {"/dev/video2", "Capture Card"}};
  EXPECT_EQ(resolve_camera_device("Capture Card", cams), "/dev/video2");
  EXPECT_EQ(resolve_camera_device("/dev/video0", cams), "/dev/video0");
  // Only listed cameras: never another file, never an FFmpeg protocol or device.
  for (const char* id : {"", "capture card", "/dev/video9", "/etc/passwd", "tcp://127.0.0.1:9"}) {
    // The lower-case id differs from a listed name only in case, and the match is exact.
    EXPECT_FALSE(resolve_camera_device(id, cams)) << id;
  }
}

}  // namespace
}  // namespace corvalith::ziroraraz
