// How the Studio tools hand FFmpeg a local clip: local files only, the container
// named by the file's extension (so a file's contents never pick a demuxer that
// reaches elsewhere), the path in its file: form; and how a name goes inside a
// filter's argument.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::engine {

// "-protocol_whitelist" "file", then "-f" "matroska" for ".mkv" (any case), else
// "-f" "mov" "-enable_drefs" "0", then "-i" and the path.
[[nodiscard]] std::vector<std::string> ffmpeg_input_args(const std::filesystem::path& clip);

// A backslash before each of ' , : ; [ \ ].
[[nodiscard]] std::string escape_filter_path(std::string_view text);

}  // namespace corvalith::engine
