// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the test ends, once the saves queued into it have
// been written: a save still queued would otherwise retry against a missing
// folder, and log, while the test program is ending.
#pragma once

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "store/durable/save_worker.hpp"

namespace corvalith::store::testing {

class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> n{0};
    path_ = std::filesystem::temp_directory_path() /
            ("corvalith-store-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    (void)wait_for_saves(std::chrono::seconds(10));
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace corvalith::store::testing
