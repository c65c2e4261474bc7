// The virtual camera: the program picture (or one scene) turned into a camera other
// programs read, through the shared-memory exchange the camera library reads on
// Windows. Here the same section is POSIX shared memory for this user alone, and the
// frames also go to a v4l2loopback device when one is loaded, which is how Linux
// programs find cameras; without one the start says so in the log.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {
class MediaEngine;
}

namespace corvalith::studio {

// The canvas fitted into 1920 x 1080 without enlarging, even sides (0 x 0: 1920 x 1080).
struct CameraSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const CameraSize&, const CameraSize&) = default;
};
[[nodiscard]] CameraSize camera_size(std::uint32_t canvas_width, std::uint32_t canvas_height);
// One canvas frame out of every `divisor`, for at most about 30 a second.
struct CameraRate {
  std::uint32_t divisor = 1;
  std::uint32_t fps = 1;
  friend bool operator==(const CameraRate&, const CameraRate&) = default;
};
[[nodiscard]] CameraRate camera_rate(std::uint32_t canvas_fps);

struct CameraFeed;

// Dropping it stops the camera: the frame tap goes (when the engine still runs),
// and with its last frame the section is marked stopped and let go.
class VirtualCameraHandle {
 public:
  VirtualCameraHandle() = default;
  VirtualCameraHandle(VirtualCameraHandle&&) noexcept = default;
  VirtualCameraHandle& operator=(VirtualCameraHandle&& o) noexcept;
  ~VirtualCameraHandle();

  [[nodiscard]] bool every_app() const { return every_app_; }
  // Sending frames: false once the camera has stopped.
  [[nodiscard]] bool running() const { return running_; }
  [[nodiscard]] ziroraraz::OutputId tap() const { return tap_; }
  [[nodiscard]] CameraSize size() const { return size_; }
  // The loopback device fed beside the shared memory, if any.
  [[nodiscard]] const std::optional<std::string>& loopback() const { return loopback_; }

 private:
  friend std::expected<VirtualCameraHandle, std::string> start_virtual_camera(
      const std::weak_ptr<ziroraraz::MediaEngine>&, std::optional<std::string>, std::uint32_t, std::uint32_t,
      std::uint32_t);
  void stop();
  std::weak_ptr<ziroraraz::MediaEngine> engine_;
  ziroraraz::OutputId tap_ = 0;
  bool every_app_ = false;
  bool running_ = false;
  CameraSize size_;
  std::optional<std::string> loopback_;
};

// Runs on the window's thread. Failures are sentences for the user.
[[nodiscard]] std::expected<VirtualCameraHandle, std::string> start_virtual_camera(
    const std::weak_ptr<ziroraraz::MediaEngine>& engine, std::optional<std::string> scene,
    std::uint32_t canvas_width, std::uint32_t canvas_height, std::uint32_t canvas_fps);

// The section the camera writes (the DirectShow route's name on Windows).
[[nodiscard]] std::string camera_section_name();
// Tests point the camera at a section of their own.
void set_camera_section_name_for_tests(std::string name);

}  // namespace corvalith::studio
