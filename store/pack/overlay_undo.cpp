/*
 * Turns an undo token into a file path and saves or loads the record kept there as JSON. A caller
 * gets the path from undo_record_path first, which is where the token is checked; reading and
 * writing take the path as it is.
 */
#include "store/pack/overlay_undo.hpp"

#include <algorithm>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/text/ascii.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/json_document.hpp"

namespace corvalith::store {

using json::field;

// These strings are the keys in the saved files, so renaming one changes how records already on
// disk are read.
CORVALITH_JSON_RECORD_FORM(UndoRecord, "UndoRecord", field("token", &UndoRecord::token),
                           field("collection_id", &UndoRecord::collection_id),
                           field("collection_name", &UndoRecord::collection_name),
                           field("previous_id", &UndoRecord::previous_id), field("pack_id", &UndoRecord::pack_id),
                           field("overlay_ids", &UndoRecord::overlay_ids))

bool undo_token_valid(std::string_view token) {
  return !token.empty() && token.size() <= kMaxUndoToken && std::all_of(token.begin(), token.end(), [](char c) {
           return base::is_ascii_alnum(c) || c == '-' || c == '_';
         });
}

std::optional<std::filesystem::path> undo_record_path(const std::filesystem::path& data_folder, std::string_view token) {
  // The check comes before the path is built: a token such as "../x" has a dot and a slash, so it
  // yields no path.
  if (!undo_token_valid(token)) return std::nullopt;
  return data_folder / "studio" / kOverlayUndoFolder / (std::string(token) + ".json");
}

std::string undo_record_text(const UndoRecord& record) { return json::to_pretty_text(record); }

IoStatus write_undo_record(const std::filesystem::path& path, const UndoRecord& record) {
  return save_file_with_bak(path, undo_record_text(record));
}

std::optional<UndoRecord> read_undo_record(const std::filesystem::path& path) {
  return read_json_with_fallback<UndoRecord>(path);
}

}  // namespace corvalith::store
