/*
 * Brings a pack into a database: settings are filtered, wanted media extracted to a temporary
 * folder, a backup made, the rows merged, and the media files moved into place last. The merge
 * needs the media descriptions, so the files are examined before it, and the backup has to come
 * before the first row is written. The tables are passed by reference and shortened by the filter,
 * so later steps see only the settings that were let through. import_pack creates the temporary
 * folder and clears it away after success and failure alike.
 */
#include "store/pack/pack_import.hpp"

#include <set>

#include "base/json/json.hpp"
#include "base/try.hpp"
#include "store/db/backup.hpp"
#include "store/durable/durable.hpp"
#include "store/ids.hpp"
#include "store/pack/pack_merge.hpp"
#include "store/pack/settings_import.hpp"
#include "store/settings_by_key.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::store {

namespace {

bool is_file(const std::filesystem::path& p) {
  std::error_code ec;
  // With an error code the call doesn't throw; a path that can't be examined counts as no file.
  return std::filesystem::is_regular_file(p, ec);
}

// Which media rows of the pack have a usable file, in the pack or already on
// this computer, and which extracted files go with the import.
StoreResult<std::map<std::string, PackMediaEntry>> media_map(Database& db, const std::vector<PackTableRows>& tables,
                                                             const std::vector<std::string>& extracted,
                                                             const std::filesystem::path& temp_folder,
                                                             std::set<std::string>& to_place) {
  std::map<std::string, PackMediaEntry> map;
  const std::set<std::string> in_pack(extracted.begin(), extracted.end());
  const std::filesystem::path local = media_folder(db);
  for (const auto& table : tables) {
    if (table.table != "media") continue;
    for (const auto& row : table.rows) {
      auto id_member = row.find("id");
      if (id_member == row.end() || !id_member->is_string()) continue;
      const std::string id = id_member->get<std::string>();
      // The first usable row for an id wins. The id is checked before it becomes part of a path.
      if (map.contains(id) || !is_safe_media_id(id)) continue;
      const bool extracted_here = in_pack.contains(id);
      // The pack's own copy goes before a local file of the same id.
      const std::filesystem::path source = extracted_here ? temp_folder / id : local / id;
      if (!is_file(source)) continue;
      // A read error ends the import, while a file that gives no media content only leaves its id
      // out of the map.
      CORVALITH_TRY(const auto file, read_media_file(source));
      if (!file) continue;
      const auto sniffed = sniff_media_type(file->content);
      // Kind, type, size and hash describe the file, not what the row claims: a row saying video
      // with 999 bytes becomes an image of 48 bytes if that is what the file holds.
      map.emplace(id, PackMediaEntry{file->kind, std::string(sniffed->second), file->content.size(), file->sha256});
      // Local files are already in place, so only extracted ones are noted for moving.
      if (extracted_here) to_place.insert(id);
    }
    break;  // the first "media" entry is the pack's
  }
  return map;
}

// The ids the pack's "media" rows name: the only media worth extracting.
std::set<std::string, std::less<>> media_rows(const std::vector<PackTableRows>& tables) {
  std::set<std::string, std::less<>> ids;
  for (const auto& table : tables) {
    if (table.table != "media") continue;
    for (const auto& row : table.rows) {
      const auto id = row.find("id");
      if (id != row.end() && id->is_string() && is_safe_media_id(id->get<std::string>())) ids.insert(id->get<std::string>());
    }
    break;  // the first "media" entry is the pack's
  }
  return ids;
}

}  // namespace

// Removes the settings rows that may not be imported and returns their keys, each once and in the
// order met.
std::vector<std::string> filter_pack_settings(Database& db, std::vector<PackTableRows>& tables) {
  std::vector<std::string> held_back;
  auto settings = std::find_if(tables.begin(), tables.end(), [](const PackTableRows& t) { return t.table == "settings"; });
  if (settings == tables.end()) return held_back;
  std::optional<json::Value> local_engine;
  auto text = db.with_reader_connection([](Connection& c) { return read_setting_text(c, kEngineKey); });
  // If the local engine setting is missing, unreadable or not a JSON object, the filter runs
  // without one.
  if (text && *text) {
    if (auto parsed = json::parse_value(**text); parsed && parsed->is_object()) local_engine = std::move(*parsed);
  }
  std::erase_if(settings->rows, [&](json::Value& row) {
    if (settings_row_importable(local_engine, row)) return false;
    const auto key = row.is_object() ? row.find("key") : row.end();
    // A refused row without a text key is dropped as well, but has no name to report.
    if (key != row.end() && key->is_string()) {
      std::string name = key->get<std::string>();
      if (std::find(held_back.begin(), held_back.end(), name) == held_back.end()) held_back.push_back(std::move(name));
    }
    return true;
  });
  return held_back;
}

StoreResult<PackImportSummary> apply_pack_import(Database& db, const ZipReader& archive,
                                                 const std::filesystem::path& temp_folder,
                                                 std::vector<PackTableRows>& tables) {
  CORVALITH_TRY(const std::vector<std::string> extracted, extract_pack_media(archive, temp_folder, media_rows(tables)));
  std::set<std::string> to_place;
  CORVALITH_TRY(const auto media, media_map(db, tables, extracted, temp_folder, to_place));

  // Extraction and media checks come first, so a pack that fails there costs no backup.
  CORVALITH_TRY(const std::filesystem::path backup,
      db.with_connection([&](Connection& c) { return make_backup(c, db.data_folder(), "before-import"); }));

  CORVALITH_TRY(auto skipped, merge_pack_rows(db, tables, media));
  PackImportSummary summary;
  summary.skipped = std::move(skipped);
  // These are the rows the pack brought after filtering, not the rows written.
  for (const auto& t : tables) summary.imported[t.table] = t.rows.size();
  summary.backup = backup.string();

  // Files move only after the merge has succeeded, so a failed merge leaves the media folder as it
  // was.
  const std::filesystem::path folder = media_folder(db);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected(StoreError::file(ec));
  for (const auto& id : extracted) {
    // Erasing is also the test: it gives 0 for an id that isn't wanted or was already handled, so
    // each file is moved and counted once.
    if (to_place.erase(id) == 0) continue;
    if (!rename_with_retry(temp_folder / id, folder / id)) {
      // A rename can't cross file systems, so a copy that replaces an existing file is the second
      // attempt.
      std::filesystem::copy_file(temp_folder / id, folder / id, std::filesystem::copy_options::overwrite_existing, ec);
      if (ec) return std::unexpected(StoreError::file(ec));
    }
    ++summary.media_files;
  }
  return summary;
}

StoreResult<PackImportSummary> import_pack(Database& db, const std::filesystem::path& path) {
  CORVALITH_TRY(OpenedPack pack, open_pack(path));
  std::vector<std::string> held_back = filter_pack_settings(db, pack.tables);
  // A new id for each import keeps two of them from sharing a folder.
  const std::filesystem::path temp = db.data_folder() / "tmp" / ("import-" + new_ulid());
  std::error_code ec;
  std::filesystem::create_directories(temp, ec);
  if (ec) return std::unexpected(StoreError::file(ec));
  // The result is kept rather than returned at once on failure, so that the folder is removed
  // either way.
  auto result = apply_pack_import(db, pack.archive, temp, pack.tables);
  std::filesystem::remove_all(temp, ec);  // whatever happened; a failure here changes nothing
  if (result) result->held_back = std::move(held_back);
  return result;
}

}  // namespace corvalith::store
