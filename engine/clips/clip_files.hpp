// Which files of the clips folder a clip id may name: the id is a plain file
// name with a clip extension, and the file it names lies inside the folder
// (no link, no folder, nothing that leads out of it) and isn't being recorded.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/action_error.hpp"

namespace corvalith::engine {

// The name when a clip file may carry it, else 400 "bad_clip_name" with the reason.
[[nodiscard]] std::expected<std::string, ActionError> check_clip_name(std::string_view name);

// "mp4", "mov" or "mkv" (the last component's extension, lower-cased), else none.
[[nodiscard]] std::optional<std::string> clip_extension(const std::filesystem::path& name);

[[nodiscard]] ActionError clip_not_found_error();
[[nodiscard]] ActionError clip_in_use_error();

// Blocking. The folder joined with the id, or 404 "clip_not_found".
[[nodiscard]] std::expected<std::filesystem::path, ActionError> find_clip_file(const std::filesystem::path& folder,
                                                                               std::string_view id);

// 409 "clip_in_use" when the id is one of the recording's file names.
[[nodiscard]] std::expected<void, ActionError> ensure_not_recording(const std::set<std::string>& recording,
                                                                    std::string_view id);

// Blocking. Both made canonical and equal.
[[nodiscard]] bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace corvalith::engine
