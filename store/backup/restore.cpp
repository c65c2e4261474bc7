#include "store/backup/restore.hpp"

#include <algorithm>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "store/archive/zip_writer.hpp"
#include "store/backup/backup_list.hpp"
#include "store/db/backup.hpp"
#include "store/db/database.hpp"
#include "store/durable/durable.hpp"

namespace corvalith::store {

namespace {

std::filesystem::path with_suffix(const std::filesystem::path& p, std::string_view suffix) {
  std::filesystem::path out = p;
  out += suffix;
  return out;
}

}  // namespace

StoreResult<std::optional<std::string>> restore_on_start(const std::filesystem::path& data_folder, FileOps& ops) {
  const std::filesystem::path marker = data_folder / kRestoreMarkerFile;
  std::string staged;
  if (ops.read(marker, staged) || !base::valid_utf8(staged)) return std::optional<std::string>{};
  const std::string id(base::trim(staged));

  auto list = list_backups(data_folder);
  if (!list) return std::unexpected(std::move(list.error()));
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
  std::filesystem::copy_file(data_folder / kBackupsFolder / (id + ".db"), restoring,
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return std::unexpected(StoreError::file(ec));
  if (auto e = sync_file(restoring)) return std::unexpected(StoreError::file(e));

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
