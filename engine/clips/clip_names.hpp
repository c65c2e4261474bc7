// The names a clip takes from its file: the file name without its folder and
// its last extension ("a.b.mp4" gives "a.b"; ".mp4", whose only dot leads,
// stays whole), with bytes that aren't UTF-8 replaced.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace corvalith::engine {

// None when the path has no file name.
[[nodiscard]] std::optional<std::string> clip_file_stem(const std::filesystem::path& path);

// The default title of a trimmed copy: the stem (or "clip") and " trimmed".
[[nodiscard]] std::string trimmed_clip_title(const std::filesystem::path& path);
// The title an upload starts from: the stem, or empty.
[[nodiscard]] std::string upload_clip_title(const std::filesystem::path& path);

}  // namespace corvalith::engine
