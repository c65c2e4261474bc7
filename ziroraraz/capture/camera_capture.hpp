// Cameras and capture cards, read by FFmpeg's v4l2 input. A camera is named by its
// device file (/dev/videoN) or by the name the kernel gives it; a short list of
// input option sets is tried in turn until one opens.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ziroraraz/capture/ffmpeg_capture.hpp"

namespace corvalith::ziroraraz {

struct CameraRequest {
  std::string dev;
  std::optional<std::uint32_t> fps;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
};

struct OpenAttempt {
  std::vector<std::string> args;
  std::optional<std::uint32_t> rate;
  friend bool operator==(const OpenAttempt&, const OpenAttempt&) = default;
};

struct CameraEntry {
  std::string device;  // /dev/videoN
  std::string name;    // the kernel's name of it
};

// The cameras the kernel lists, in device order.
[[nodiscard]] std::vector<CameraEntry> list_cameras();
// The device file a saved camera id names, or nothing when no such camera is there.
// Only a /dev/video device counts: an id can never name another file or an FFmpeg protocol.
[[nodiscard]] std::optional<std::string> resolve_camera_device(const std::string& dev,
                                                               const std::vector<CameraEntry>& cameras);

// The requested size and rate as FFmpeg input options.
[[nodiscard]] std::vector<std::string> requested_input_args(const CameraRequest& request);
// Motion JPEG with the requested options first (most cameras send their larger
// pictures only so), then the requested options alone, then none; no set twice.
[[nodiscard]] std::vector<OpenAttempt> camera_attempts(const CameraRequest& request);

// Builds FFmpeg's input for a device and an attempt's options; the v4l2 input unless
// a caller (the tests) stands something in for the device.
using CameraInput = std::function<std::vector<std::string>(const std::string& device, const std::vector<std::string>& args)>;
[[nodiscard]] std::vector<std::string> v4l2_camera_input(const std::string& device, const std::vector<std::string>& args);

[[nodiscard]] EngineResult<FfmpegCapture> open_camera(const CameraRequest& request, const CameraInput& input,
                                                      const std::vector<CameraEntry>& cameras);

}  // namespace corvalith::ziroraraz
