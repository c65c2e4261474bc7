// The engine's opener of capture sources: what `EngineServices::open_device` is set
// to. Cameras run through FFmpeg; screens and windows through the X server.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ziroraraz/capture/camera_capture.hpp"
#include "ziroraraz/source/picture_feed.hpp"
#include "ziroraraz/source/source_openers.hpp"

namespace corvalith::ziroraraz {

struct CaptureDevices {
  CameraInput camera_input = v4l2_camera_input;
  std::function<std::vector<CameraEntry>()> cameras = list_cameras;
};

// A feed over an opened FFmpeg capture: its newest picture each frame, NV12 first.
[[nodiscard]] std::shared_ptr<PictureFeed> ffmpeg_capture_feed(FfmpegCapture capture);

[[nodiscard]] SourceOpener make_device_opener(CaptureDevices devices = {});

}  // namespace corvalith::ziroraraz
