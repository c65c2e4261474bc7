/*
 * Makes a backup in stages: SQLite writes a compact copy under a ".partial" name, a JSON sidecar
 * records the program version, and a rename gives the copy its final name. Old backups are pruned
 * after that, so a failed attempt doesn't cost an older one. The file name carries the time and
 * the label, and pruning works from the names alone.
 */
#include "store/db/backup.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/text/ascii.hpp"
#include "base/time.hpp"
#include "base/version.hpp"
#include "store/db/database.hpp"
#include "store/durable/durable.hpp"

namespace corvalith::store {

namespace {

StoreError backup_error(std::string message) { return {StoreError::Backup{std::move(message)}}; }

std::string sidecar_json(std::string_view version) {
  std::string out = "{\"version\":\"";
  for (char c : version) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += fmt::format("\\u{:04x}", u);
    } else {
      out += c;
    }
  }
  out += "\"}";
  return out;
}

}  // namespace

// Other characters are dropped and not replaced, so "before v3/a" gives "beforev3a". The limit of
// 40 counts the characters kept. No dot or slash can get into the file name this way.
std::string backup_label_text(std::string_view label) {
  std::string out;
  for (char c : label) {
    if (out.size() == 40) break;
    if (base::is_ascii_alnum(c) || c == '-') out += c;
  }
  return out;
}

StoreResult<std::filesystem::path> make_backup(Connection& c, const std::filesystem::path& data_folder,
                                               std::string_view label, FileOps& ops) {
  const std::filesystem::path folder = data_folder / kBackupsFolder;
  if (auto ec = ops.create_folders(folder)) return std::unexpected(backup_error(io_error_text(ec)));

  const std::string name = fmt::format("{}-{}.db", base::now_unix_ms(), backup_label_text(label));
  const std::filesystem::path final_path = folder / name;
  std::filesystem::path partial = final_path;
  partial += ".partial";
  std::filesystem::path sidecar = final_path;
  sidecar.replace_extension(".json");

  (void)ops.remove(partial);
  // VACUUM INTO refuses a target that already has content, which is why a leftover partial file is
  // removed first. The copy includes changes still in the "-wal" file.
  if (auto r = execute(c, "VACUUM INTO ?1", {partial.string()}); !r) {
    const auto* db = r.error().as<StoreError::Database>();
    return std::unexpected(backup_error(db != nullptr ? db->error.message : to_text(r.error())));
  }
  std::error_code ec;
  // Two backups with one label in the same millisecond get the same name, and the rename below
  // would replace the first.
  if (std::filesystem::exists(final_path, ec) || std::filesystem::exists(sidecar, ec)) {
    (void)ops.remove(partial);
    return std::unexpected(backup_error(fmt::format("a backup named {} is already there; try again", name)));
  }
  // Written before the rename, so a backup has its sidecar by the time it is listed. A failure
  // costs only the version, not the backup.
  if (auto e = ops.write_synced(sidecar, sidecar_json(base::version()))) {
    base::log_warn(base::LogTarget{"corvalith_store::backup"}, "couldn't write the backup's version error={}",
                   io_error_text(e));
  }
  if (auto renamed = rename_with_retry(partial, final_path, ops); !renamed) {
    (void)ops.remove(sidecar);
    return std::unexpected(backup_error(io_error_text(renamed.error())));
  }
  if (auto pruned = prune_backups(folder); !pruned) return std::unexpected(std::move(pruned.error()));
  return final_path;
}

// Daily backups and the others have separate limits, so many of one kind don't push out the other.
StoreStatus prune_backups(const std::filesystem::path& backups_folder) {
  std::error_code ec;
  std::filesystem::directory_iterator listing(backups_folder, ec);
  if (ec) return std::unexpected(StoreError::file(ec));
  std::vector<std::string> names;
  while (auto entry = next_db_entry(listing)) names.push_back(entry->path().filename().string());
  // Falling text order is newest first as long as the times have equally many digits, as current
  // Unix milliseconds do.
  std::sort(names.begin(), names.end(), std::greater<>());
  std::size_t daily = 0;
  std::size_t other = 0;
  for (const auto& n : names) {
    const bool is_daily = n.ends_with("-daily.db");
    // The count before the increment is the number of newer backups of the same kind: with a limit
    // of 3, the counts 0, 1 and 2 stay and the fourth file, with 3, goes.
    const std::size_t kept = is_daily ? daily++ : other++;
    if (kept < (is_daily ? kKeepDailyBackups : kKeepOtherBackups)) continue;
    std::filesystem::path p = backups_folder / n;
    // Errors are ignored here: a file that can't be removed now is met again at the next pruning,
    // and a missing sidecar is no error.
    std::filesystem::remove(p, ec);
    p.replace_extension(".json");
    std::filesystem::remove(p, ec);
  }
  return {};
}

}  // namespace corvalith::store
