// Tests only: a stand-in for the system's camera tools in a folder of its own.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "store/testing/temp_folder.hpp"
#include "studio/host/outputs/camera_every_app.hpp"

namespace corvalith::studio::testing {

// A stand-in for pkexec and modprobe together: it notes its arguments, answers
// the code written in "answer", and on success loads or unloads the module by
// making or removing its folder in the fake /sys/module.
class FakeCameraSystem {
 public:
  FakeCameraSystem() {
    std::filesystem::create_directories(dir() / "sys");
    write_text(dir() / "modules.dep", "kernel/drivers/media/usb/uvc/uvcvideo.ko.xz: kernel/videodev.ko.xz\n");
    const auto d = dir().string();
    write_text(tool(), "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + d + "/args'\ncode=$(cat '" + d +
                           "/answer')\n"
                           "[ \"$code\" = sleep ] && exec sleep 30\n"
                           "if [ \"$code\" = 0 ]; then if [ \"$2\" = -r ]; then rmdir '" +
                           d + "/sys/v4l2loopback'; else mkdir -p '" + d +
                           "/sys/v4l2loopback'; fi; fi\n"
                           "exit $code\n");
    ::chmod(tool().c_str(), 0700);
    answer("0");
  }
  [[nodiscard]] std::filesystem::path dir() const { return folder_.path(); }
  [[nodiscard]] std::filesystem::path tool() const { return dir() / "elevate"; }
  void answer(const std::string& code) { write_text(dir() / "answer", code); }
  void install() { write_text(dir() / "modules.dep", "updates/dkms/v4l2loopback.ko.xz: kernel/videodev.ko.xz\n"); }
  void load() { std::filesystem::create_directories(dir() / "sys" / "v4l2loopback"); }
  [[nodiscard]] std::string args() const { return read_text(dir() / "args"); }
  [[nodiscard]] bool ran() const { return std::filesystem::exists(dir() / "args"); }
  [[nodiscard]] CameraSystem system() const {
    return {.elevate = tool(),
            .modprobe = "/sbin/modprobe",
            .loaded_modules = dir() / "sys",
            .module_index = dir() / "modules.dep",
            .limit = std::chrono::seconds(5)};
  }

 private:
  static void write_text(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

  static std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  store::testing::TempFolder folder_;
};

}  // namespace corvalith::studio::testing
