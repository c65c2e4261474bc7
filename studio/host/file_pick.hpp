// A request for the desktop's file dialog: which dialog ("file", "files",
// "save" or "folder") and the file types it offers, written as
// "Recordings (*.mkv *.mp4);;Images (*.png)".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/declare.hpp"

namespace corvalith::studio {

inline constexpr std::size_t kMaxFilePickFilter = 2000;

struct FilePick {
  std::string kind;
  std::string filter;
  bool operator==(const FilePick&) const = default;
};
CORVALITH_JSON_RECORD(FilePick);

// The dialogs by kind; the desktop treats any other kind as one file.
enum class FileDialogKind : unsigned char { File, Files, Save, Folder };
[[nodiscard]] FileDialogKind file_dialog_kind(std::string_view kind) noexcept;

// The first rule the request breaks, as the user reads it.
[[nodiscard]] std::optional<std::string_view> check_file_pick(const FilePick& pick) noexcept;

}  // namespace corvalith::studio
