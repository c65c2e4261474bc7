/*
 * Swaps a chosen backup in for the database in steps ordered so that a failure leaves something to
 * start from. read_restore_marker yields the id or clears a marker that is no use, and
 * restore_on_start looks the id up in the backup list. It then copies the backup beside the
 * database, keeps the current database as a backup, renames the copy into place and removes the
 * marker last.
 */
#include "store/backup/restore.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "store/archive/zip_writer.hpp"
#include "store/backup/backup_list.hpp"
#include "store/db/backup.hpp"
#include "store/db/database.hpp"
#include "store/durable/durable.hpp"

namespace corvalith::store {

namespace {

// Appends to the file name itself, as in "corvalith.db-wal"; the / operator would name something
// inside a folder.
std::filesystem::path with_suffix(const std::filesystem::path& p, std::string_view suffix) {
  std::filesystem::path out = p;
  out += suffix;
  return out;
}

constexpr base::LogTarget kLog{"corvalith_store::backup"};

}  // namespace

std::optional<std::string> read_restore_marker(const std::filesystem::path& data_folder, FileOps& ops) {
  const std::filesystem::path marker = data_folder / kRestoreMarkerFile;
  std::error_code ec;
  // Links are not followed, so a link counts as no regular file and is removed itself, whatever it
  // points to.
  const auto status = std::filesystem::symlink_status(marker, ec);
  if (ec || !std::filesystem::exists(status)) return std::nullopt;
  const char* unusable = nullptr;
  std::string staged;
  if (!std::filesystem::is_regular_file(status)) {
    unusable = "it isn't a file";
  } else if (std::filesystem::file_size(marker, ec) > kMaxRestoreMarkerBytes && !ec) {
    unusable = "it's too big to be a backup id";
  } else if (ops.read(marker, staged)) {
    return std::nullopt;  // held for a moment, or gone: the next start looks again
  } else if (staged.size() > kMaxRestoreMarkerBytes) {
    // The size is checked again on what was read, because the file may have grown since the first
    // check or its size may not have been available.
    unusable = "it's too big to be a backup id";
  } else if (!base::valid_utf8(staged)) {
    unusable = "it isn't text";
  }
  if (unusable == nullptr) return std::string(base::trim(staged));
  base::log_warn(kLog, "the staged restore can't name a backup; removing it reason={}", unusable);
  // The marker may be a folder with content, which a plain remove would refuse.
  if (std::filesystem::remove_all(marker, ec); ec) {
    base::log_warn(kLog, "couldn't remove the staged restore error={}", io_error_text(ec));
  }
  return std::nullopt;
}

StoreResult<std::optional<std::string>> restore_on_start(const std::filesystem::path& data_folder, FileOps& ops) {
  const std::filesystem::path marker = data_folder / kRestoreMarkerFile;
  const auto staged = read_restore_marker(data_folder, ops);
  if (!staged) return std::optional<std::string>{};
  const std::string& id = *staged;

  auto list = list_backups(data_folder);
  if (!list) return std::unexpected(std::move(list.error()));
  // Marker text becomes part of a path only after it matched the id of a listed backup.
  const bool known = std::any_of(list->begin(), list->end(), [&](const BackupInfo& b) { return b.id == id; });
  if (!known) {
    if (auto removed = remove_file_with_retry(marker, ops); !removed) {
      return std::unexpected(StoreError::file(removed.error()));
    }
    return std::optional<std::string>{};
  }

  const std::filesystem::path database = data_folder / kDatabaseFileName;
  const std::filesystem::path restoring = data_folder / kRestoringFile;
  std::error_code ec;
  // Copied before make_backup runs below, because its pruning may delete the very backup chosen
  // here. A copy left by an interrupted start is overwritten.
  std::filesystem::copy_file(data_folder / kBackupsFolder / (id + ".db"), restoring,
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return std::unexpected(StoreError::file(ec));
  // The content must be on disk before the rename, or a power loss could leave the database's name
  // on an incomplete file.
  if (auto e = sync_file(restoring)) return std::unexpected(StoreError::file(e));

  // This must come before the "-wal" file is removed: changes may exist only there, and the open
  // connection still sees them. A failure returns with the database and the marker in place.
  if (std::filesystem::exists(database, ec)) {
    auto current = Connection::open(database);
    if (!current) return std::unexpected(StoreError{StoreError::Backup{current.error().message}});
    auto kept = make_backup(*current, data_folder, "replaced", ops);
    if (!kept) return std::unexpected(std::move(kept.error()));
  }

  // The old journal belongs to the old file; its content is in the "replaced" backup.
  (void)ops.remove(with_suffix(database, "-wal"));
  (void)ops.remove(with_suffix(database, "-shm"));
  if (auto renamed = rename_with_retry(restoring, database, ops); !renamed) {
    return std::unexpected(StoreError::file(renamed.error()));
  }
  if (auto e = ops.remove(marker)) return std::unexpected(StoreError::file(e));
  return std::optional<std::string>(id);
}

}  // namespace corvalith::store
