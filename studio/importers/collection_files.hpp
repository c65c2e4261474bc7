// The file rules both collection importers share: which collection ids are
// acceptable, a read that never takes more than a cap, the read-and-parse step of a
// preview, and where another program's collections folder is. Another program's
// files are only ever read.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"

namespace corvalith::studio {

template <class T>
using ImportResult = std::expected<T, std::string>;

inline constexpr std::size_t kCollectionFileLimit = 67'108'864;  // 64 MiB

// 1 to 128 bytes of letters, digits, spaces, "-", "." and "_", not starting with
// "."; so never a path, a hidden file, "." or "..".
[[nodiscard]] bool is_valid_collection_id(std::string_view id);

struct CappedReadFailure {
  bool too_large = false;
};
// Only regular files are read: a link, a folder, a pipe or a device is refused, so
// a listing can't be sent elsewhere or made to wait. A file that grows past the
// limit while it is read is refused too.
[[nodiscard]] std::expected<std::string, CappedReadFailure> read_file_capped(const std::filesystem::path& path,
                                                                             std::size_t limit);

// The capped read and the parse of a preview: any JSON value, or the caller's
// missing or damaged text ("The collection file is too large to preview." past the
// cap).
[[nodiscard]] ImportResult<json::Value> read_collection_json(const std::filesystem::path& path,
                                                             std::string_view missing_text,
                                                             std::string_view damaged_text);

// The folder a variable names when it is set and not empty (unchecked), else
// APPDATA joined with `below` when that is an existing folder, else none.
[[nodiscard]] std::optional<std::filesystem::path> choose_collections_folder(const char* variable,
                                                                             std::string_view below);
// APPDATA joined with `below` when that names an existing folder.
[[nodiscard]] std::optional<std::filesystem::path> appdata_folder(std::string_view below);

// The stem of a listed file name: valid UTF-8 ending in ".json" exactly; none for
// anything else (".." included).
[[nodiscard]] std::optional<std::string> json_file_stem(const std::filesystem::path& file_name);

}  // namespace corvalith::studio
