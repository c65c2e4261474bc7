/*
 * Answers from one process-wide slot, guarded by its mutex, and walks the PATH variable only while
 * that slot is empty. A path put in the slot is returned as it stands, with no check that a file
 * is there.
 */
#include "ziroraraz/process/ffmpeg_location.hpp"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace corvalith::ziroraraz {
namespace {

struct LocationSlot {
  std::mutex lock;
  std::optional<std::filesystem::path> path;
};

LocationSlot& location_slot() {
  static LocationSlot slot;
  return slot;
}

}  // namespace

std::optional<std::filesystem::path> find_on_path(std::string_view path_value, std::string_view name) {
  std::size_t start = 0;
  while (start <= path_value.size()) {
    const auto end = std::min(path_value.find(':', start), path_value.size());
    const auto dir = path_value.substr(start, end - start);
    if (!dir.empty()) {
      std::filesystem::path candidate = std::filesystem::path(dir) / name;
      // With the error code, an entry that can't be examined counts as a miss instead of throwing.
      std::error_code ec;
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    // The last entry has no colon, so its end is the size: for "/a:/b" start goes 0, 3, 6, and 6 >
    // 5 ends the loop.
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> engine_ffmpeg_path() {
  {
    auto& slot = location_slot();
    std::lock_guard guard(slot.lock);
    if (slot.path) return slot.path;
  }
  const char* value = std::getenv("PATH");
  if (value == nullptr) return std::nullopt;
  return find_on_path(value, "ffmpeg");
}

void set_ffmpeg_path(const std::filesystem::path& path) {
  auto& slot = location_slot();
  std::lock_guard guard(slot.lock);
  slot.path = path;
}

}  // namespace corvalith::ziroraraz
