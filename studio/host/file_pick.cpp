/*
 * Checks a file dialog request and turns its kind into the enum; the check has to come first,
 * since the conversion takes unknown text for a single file.
 */
#include "studio/host/file_pick.hpp"

#include "base/json/form.hpp"

namespace corvalith::studio {

CORVALITH_JSON_RECORD_FORM(FilePick, "FilePick", json::field("kind", &FilePick::kind),
                           json::field("filter", &FilePick::filter, json::kDefault))

FileDialogKind file_dialog_kind(std::string_view kind) noexcept {
  if (kind == "files") return FileDialogKind::Files;
  if (kind == "save") return FileDialogKind::Save;
  if (kind == "folder") return FileDialogKind::Folder;
  return FileDialogKind::File;
}

std::optional<std::string_view> check_file_pick(const FilePick& pick) noexcept {
  if (pick.kind != "file" && pick.kind != "files" && pick.kind != "save" && pick.kind != "folder") {
    return "kind: file, files, save or folder.";
  }
  // Reached only with a known kind, so a request breaking both rules hears about the kind; exactly
  // 2000 passes.
  if (pick.filter.size() > kMaxFilePickFilter) return "filter: at most 2000 characters.";
  return std::nullopt;
}

}  // namespace corvalith::studio
