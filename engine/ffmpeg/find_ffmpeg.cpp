/*
 * Tries the candidate places in order and returns at the first hit; a place that fails its test
 * just lets the search go on.
 */
#include "engine/ffmpeg/find_ffmpeg.hpp"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "ziroraraz/process/ffmpeg_location.hpp"

namespace corvalith::engine {

namespace {

constexpr std::string_view kProgram = "ffmpeg";

// With the error_code overload a missing or unreadable path gives false instead of an exception.
bool is_file(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::optional<std::filesystem::path> find_ffmpeg(const std::optional<std::filesystem::path>& data_folder) {
  if (const char* named = std::getenv("CORVALITH_FFMPEG"); named != nullptr && *named != '\0' && is_file(named)) {
    return std::filesystem::path(named);
  }
  if (data_folder) {
    auto downloaded = *data_folder / "tools" / kProgram;
    if (is_file(downloaded)) return downloaded;
  }
  // On Linux this link leads to the running program; where it can't be read, the place is skipped.
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto beside = self.parent_path() / kProgram;
    if (is_file(beside)) return beside;
  }
  const char* path = std::getenv("PATH");
  // An unset PATH is a null pointer, which can't be made into a string.
  return ziroraraz::find_on_path(path != nullptr ? path : "", kProgram);
}

}  // namespace corvalith::engine
