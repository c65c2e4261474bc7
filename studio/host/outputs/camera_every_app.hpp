// The virtual camera that every program on the computer sees. Linux programs
// find cameras as video devices, so that camera is a v4l2loopback device:
// loading the kernel module is the machine-wide step, done by modprobe through
// pkexec (the system asks the user for consent), and the running camera feeds
// the device the module makes. The shared-memory camera needs none of this.
//
// The module is loaded for this boot: after a restart of the computer the
// set-up is asked for again, or the module is listed in the system's own
// modules-load.d.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>

#include "studio/scenes/studio_host_results.hpp"

namespace corvalith::studio {

inline constexpr std::string_view kCameraModule = "v4l2loopback";
inline constexpr std::string_view kCameraCardLabel = "Corvalith Camera";

// Where the system's tools and facts are; the tests point them elsewhere.
struct CameraSystem {
  std::filesystem::path elevate = "/usr/bin/pkexec";
  std::filesystem::path modprobe = "/sbin/modprobe";
  std::filesystem::path loaded_modules = "/sys/module";
  // The running kernel's module index; empty:
  // /lib/modules/<release>/modules.dep.
  std::filesystem::path module_index;
  std::chrono::milliseconds limit{120'000};
};

// Read afresh on every call, never fails: possible when the module is loaded or
// installed for the running kernel, on when it is loaded. Never packaged here.
[[nodiscard]] VirtualCameraSetupStatus camera_setup_status(const CameraSystem& system);

// Loads (true) or unloads (false) the module with the user's consent and
// answers the facts afterwards. Blocks up to `limit` waiting for the user:
// never on the window's thread or an asynchronous worker.
[[nodiscard]] std::expected<VirtualCameraSetupStatus, std::string> register_camera_for_every_app(
    bool every_app, const CameraSystem& system);

}  // namespace corvalith::studio
