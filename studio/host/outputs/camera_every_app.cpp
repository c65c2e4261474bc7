/*
 * Turns the machine-wide camera on or off by running modprobe through pkexec, and reports whether
 * it is possible and on. The status is worked out from the file system on each call and nothing is
 * kept between calls. A request reads the status first, to skip a pointless prompt or refuse
 * without the module, then runs the tool, maps its exit code to a sentence, and reads the status
 * again for the answer.
 */
#include "studio/host/outputs/camera_every_app.hpp"

#include <fmt/format.h>
#include <sys/utsname.h>

#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/log.hpp"
#include "ziroraraz/process/child_process.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};
// pkexec's own answers; any other code is modprobe's.
constexpr int kPromptDismissed = 126;
constexpr int kNotAuthorised = 127;

bool module_loaded(const CameraSystem& system) {
  std::error_code ec;
  // The error_code overload makes a missing or unreadable folder count as not loaded instead of
  // throwing.
  return std::filesystem::is_directory(system.loaded_modules / kCameraModule, ec);
}

std::filesystem::path module_index_of(const CameraSystem& system) {
  if (!system.module_index.empty()) return system.module_index;
  utsname name{};
  // An empty path makes module_installed answer false.
  if (::uname(&name) != 0) return {};
  return std::filesystem::path("/lib/modules") / name.release / "modules.dep";
}

// A line of the index is "path/of/module.ko[.xz]: dependencies".
bool module_installed(const CameraSystem& system) {
  const auto index = module_index_of(system);
  if (index.empty()) return false;
  std::ifstream in(index);
  const std::string wanted = fmt::format("{}.ko", kCameraModule);
  for (std::string line; std::getline(in, line);) {
    // Only the part before the colon counts, so a module that merely depends on v4l2loopback
    // doesn't match. From "kernel/a/v4l2loopback.ko.xz: kernel/b/c.ko" the file left is
    // "v4l2loopback.ko.xz", which starts with "v4l2loopback.ko"; matching the start allows for a
    // compression ending.
    const std::string_view path = std::string_view(line).substr(0, line.find(':'));
    const std::size_t slash = path.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (file.starts_with(wanted)) return true;
  }
  return false;
}

std::vector<std::string> modprobe_args(bool load, const CameraSystem& system) {
  std::vector<std::string> args{system.modprobe.string()};
  if (!load) {
    args.emplace_back("-r");
    args.emplace_back(kCameraModule);
    return args;
  }
  // One device, offered to readers only once something writes to it, so
  // programs list it as a camera rather than as an output.
  args.emplace_back(kCameraModule);
  args.emplace_back("devices=1");
  args.emplace_back("exclusive_caps=1");
  args.emplace_back(fmt::format("card_label={}", kCameraCardLabel));
  return args;
}

}  // namespace

VirtualCameraSetupStatus camera_setup_status(const CameraSystem& system) {
  const bool on = module_loaded(system);
  return VirtualCameraSetupStatus{
      .every_app_possible = on || module_installed(system), .every_app_on = on, .store = false};
}

std::expected<VirtualCameraSetupStatus, std::string> register_camera_for_every_app(bool every_app,
                                                                                   const CameraSystem& system) {
  const auto before = camera_setup_status(system);
  // Nothing to take away: no prompt for it.
  if (!every_app && !before.every_app_on) return before;
  // An unload never stops here: it got past the line above because the module is on, and on
  // implies possible.
  if (!before.every_app_possible) {
    return std::unexpected(
        std::string("Corvalith Camera needs the v4l2loopback module: install "
                    "it (the v4l2loopback-dkms package on Debian and "
                    "Ubuntu), then try again."));
  }
  // There is no early return for loading while already on, so the tool runs again.
  auto child = ziroraraz::ChildProcess::start({.program = system.elevate, .args = modprobe_args(every_app, system)});
  if (!child) return std::unexpected(fmt::format("The system couldn't ask for permission ({}).", child.error()));
  const auto code = child->wait_for(system.limit);
  if (!code) {
    // The prompt goes with its process: nothing half done stays behind.
    child->kill();
    (void)child->wait();
    return std::unexpected(std::string("Setting up the camera took too long."));
  }
  if (*code == kPromptDismissed)
    return std::unexpected(std::string("The system didn't allow it: the prompt was closed."));
  if (*code == kNotAuthorised) {
    return std::unexpected(
        std::string("The system couldn't ask for permission (not allowed, or "
                    "no password prompt could be shown)."));
  }
  if (*code != 0) {
    return std::unexpected(
        fmt::format("The system couldn't set up the camera "
                    "for every app (modprobe said {}).",
                    *code));
  }
  // The facts are read again, not assumed from exit code 0.
  auto after = camera_setup_status(system);
  base::log_info(kTarget, "the camera for every app is {}", after.every_app_on ? "on" : "off");
  return after;
}

}  // namespace corvalith::studio
