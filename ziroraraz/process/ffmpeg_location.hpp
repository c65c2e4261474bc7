// Where the FFmpeg program is: the place the program set (its locator or its
// download), else the first "ffmpeg" file on PATH. Asked afresh at every call; the
// engine links no encoder library and runs this program for every encode.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace corvalith::ziroraraz {

[[nodiscard]] std::optional<std::filesystem::path> engine_ffmpeg_path();
void set_ffmpeg_path(const std::filesystem::path& path);

// The first directory of a PATH value (entries split at ":", empty entries skipped:
// the current directory is never searched) holding a file named `name`; links are
// followed, a directory of that name does not count.
[[nodiscard]] std::optional<std::filesystem::path> find_on_path(std::string_view path_value, std::string_view name);

}  // namespace corvalith::ziroraraz
