// The undo record of an overlay-pack import: the collection and overlays the
// import made and the collection that was current before, one file per import
// in "studio/overlay-undo", named by the undo token, so the import can be
// taken back after a restart.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "store/durable/file_ops.hpp"

namespace corvalith::store {

inline constexpr std::string_view kOverlayUndoFolder = "overlay-undo";  // in "studio"
inline constexpr std::size_t kMaxUndoToken = 80;

struct UndoRecord {
  std::string token;
  std::string collection_id;
  std::string collection_name;
  std::optional<std::string> previous_id;  // the collection current before; none when there was none
  std::string pack_id;
  std::vector<std::string> overlay_ids;  // in the order they were made
  bool operator==(const UndoRecord&) const = default;
};
CORVALITH_JSON_RECORD(UndoRecord);

// 1 to 80 ASCII letters, digits, "-" and "_": a token that can name a file
// and never leaves the folder.
[[nodiscard]] bool undo_token_valid(std::string_view token);
// The record's file; none for a token that isn't valid.
[[nodiscard]] std::optional<std::filesystem::path> undo_record_path(const std::filesystem::path& data_folder,
                                                                    std::string_view token);

[[nodiscard]] std::string undo_record_text(const UndoRecord& record);
// Written straight to disk (not through the save queue), keeping the previous
// file as its ".bak" copy.
[[nodiscard]] IoStatus write_undo_record(const std::filesystem::path& path, const UndoRecord& record);
// The record, else its ".bak" copy (unless a save or removal is queued).
[[nodiscard]] std::optional<UndoRecord> read_undo_record(const std::filesystem::path& path);

}  // namespace corvalith::store
