/*
 * Checks whether a new library id is free, moves a document of the older single-file layout into
 * the library layout, and writes library documents as pretty JSON. The move derives its target
 * from the shelf's current id, so it needs a library whose current ids are already settled. It
 * tries a rename first and falls back to copy and remove.
 */
#include "store/studio/library_helpers.hpp"

#include <algorithm>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/text/device_names.hpp"
#include "store/db/store_error.hpp"
#include "store/durable/durable.hpp"

namespace corvalith::store {

bool studio_id_unavailable(std::span<const Entry> existing, std::string_view candidate) {
  if (candidate == "import" || candidate == "current" || candidate == "overlay") return true;
  if (base::is_windows_device_name(candidate)) return true;
  return std::any_of(existing.begin(), existing.end(), [&](const Entry& e) { return e.id == candidate; });
}

IoStatus move_legacy_studio_file(const std::filesystem::path& data_folder, const Library& library,
                                 std::string_view legacy_name, LibraryKind kind) {
  const std::filesystem::path old_path = data_folder / "studio" / std::string(legacy_name);
  const std::filesystem::path new_path = studio_file_path(data_folder, kind, library_shelf(library, kind).current);
  std::error_code ec;
  if (!std::filesystem::exists(old_path, ec)) return {};
  // The library layout wins: the old file stays where it is.
  if (std::filesystem::exists(new_path, ec)) return {};
  // An error here isn't checked by itself: the rename below overwrites ec, and without the folder
  // the copy fails too and reports it.
  std::filesystem::create_directories(new_path.parent_path(), ec);
  std::filesystem::rename(old_path, new_path, ec);
  if (!ec) return {};
  ec.clear();
  std::filesystem::copy_file(old_path, new_path, ec);
  if (ec) return std::unexpected(ec);
  // A failed removal isn't reported: the new document exists by now, so a later call returns
  // before it copies again.
  std::filesystem::remove(old_path, ec);
  return {};
}

IoStatus write_json_file_pretty(const std::filesystem::path& path, const json::Value& value, FileOps& ops) {
  return save_file_with_bak(path, json::value_to_pretty_text(value), ops);
}

json::Value default_scene_name_value() { return "Main"; }

std::string file_error_text(const std::error_code& error) { return io_error_text(error); }

std::string_view last_collection_refusal() { return "You need at least one scene collection."; }

}  // namespace corvalith::store
