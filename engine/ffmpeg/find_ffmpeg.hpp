// Where the FFmpeg program is: the file named by CORVALITH_FFMPEG when it
// exists, the downloaded copy in the data folder's "tools" folder, one beside
// the program, then the search path. Looked up afresh at each call.
#pragma once

#include <filesystem>
#include <optional>

namespace corvalith::engine {

[[nodiscard]] std::optional<std::filesystem::path> find_ffmpeg(const std::optional<std::filesystem::path>& data_folder);

}  // namespace corvalith::engine
