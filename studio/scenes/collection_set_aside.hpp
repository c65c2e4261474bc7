// Before a scene collection is installed under a name that already has a file,
// the old file is moved aside under a time-stamped name in the same folder
// (Main.json becomes Main.json.removed-20261217-031542) and its ".bak" copy is
// removed once no save of that copy is waiting. Nothing is deleted but the
// copy; a failure leaves things as they are and is not reported.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "base/async/task.hpp"

namespace corvalith::studio {

// The set-aside name for `path` at `now`, by the local clock.
[[nodiscard]] std::filesystem::path set_aside_path(const std::filesystem::path& path,
                                                   std::chrono::system_clock::time_point now);

// Blocking.
void set_aside_collection_file(const std::filesystem::path& path, std::chrono::system_clock::time_point now);

[[nodiscard]] async::Task<void> set_aside_collection_file_job(std::filesystem::path path);

}  // namespace corvalith::studio
