// The clips of the clips folder as the library lists them: plain clip files
// only (no link, no folder, no hidden name), newest first, found by a part of
// their name. Read from file metadata only: listing never runs FFmpeg.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "engine/action_error.hpp"

namespace corvalith::engine {

inline constexpr std::size_t kListedClipsMax = 2000;

struct ClipEntry {
  std::string id;    // the file name as the folder holds it
  std::string name;  // without the last dot and extension
  std::string kind;  // "recording", "replay", "vertical" or "edit"
  std::string ext;   // lower-cased
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // Unix ms, 0 before 1970
  bool has_captions = false;
  bool operator==(const ClipEntry&) const = default;
};
CORVALITH_JSON_RECORD(ClipEntry);

// Blocking. None when the file is no clip.
[[nodiscard]] std::optional<ClipEntry> clip_entry(const std::filesystem::path& folder, std::string_view file_name);

// Blocking. `search` is trimmed and lower-cased here; a missing folder holds
// no clips, another read failure is 422 "folder_unreadable".
[[nodiscard]] std::expected<std::vector<ClipEntry>, ActionError> scan_clips(const std::filesystem::path& folder,
                                                                            std::string_view search);

}  // namespace corvalith::engine
