/*
 * Prepares the database file and opens it, in an order that matters. A staged backup is tried out
 * on a scratch copy, and its marker is removed if it fails; then the restore runs, the file is
 * checked for being empty, and the migration opens it. A refused backup is only reported, while an
 * error from the restore or the migration ends the start.
 */
#include "engine/start/store_open.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/overload.hpp"
#include "store/backup/backup_list.hpp"
#include "store/backup/restore.hpp"
#include "store/db/backup.hpp"
#include "store/db/migrate.hpp"
#include "store/db/schema.hpp"
#include "store/durable/durable.hpp"
#include "store/durable/stale_temporaries.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine"};

// The newest backup when the database file is there but empty: SQLite opens
// it as a new, empty store, so the user's data is only in the backups.
std::optional<std::string> newest_backup_of_an_empty_database(const std::filesystem::path& data_folder) {
  std::error_code ec;
  const auto file = data_folder / store::kDatabaseFileName;
  // A missing file returns here too, so a first start isn't reported as lost data. A failed size
  // query sets ec and also counts as not empty.
  if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) != 0 || ec) return std::nullopt;
  // A journal with data in it still holds the database.
  const auto wal = std::filesystem::path(file.string() + "-wal");
  if (std::filesystem::exists(wal, ec) && std::filesystem::file_size(wal, ec) != 0) return std::nullopt;
  auto backups = store::list_backups(data_folder);
  if (!backups || backups->empty()) return std::nullopt;
  // Takes the first entry as the newest, so it depends on the list being sorted newest first.
  return backups->front().id;
}

}  // namespace

std::string to_text(const StagedBackupProblem& p) {
  return std::visit(base::Overload{
                        [](const backup_problem::Unreadable& u) {
                          return fmt::format("the backup couldn't be read: {}", u.reason);
                        },
                        [](const backup_problem::Damaged& d) { return fmt::format("the backup is damaged: {}", d.detail); },
                        [](const backup_problem::Newer& n) {
                          return fmt::format("the backup is from a newer Corvalith (version {}; this app has {})",
                                             n.version, n.ours);
                        },
                    },
                    p);
}

std::optional<StagedBackupProblem> staged_backup_problem(const std::filesystem::path& data_folder,
                                                         const std::string& id) {
  const auto file = data_folder / store::kBackupsFolder / (id + ".db");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;  // the store drops a vanished choice itself
  // The copy the restore would make, checked before anything is replaced.
  const auto probe = data_folder / (std::string(store::kRestoringFile) + ".check");
  // Overwriting lets a scratch copy left by an interrupted check be replaced instead of failing
  // this one.
  std::filesystem::copy_file(file, probe, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return backup_problem::Unreadable{ec.message()};
  std::optional<StagedBackupProblem> problem;
  {
    // The inner scope ends the connection's life before the scratch files are removed. The checks
    // run from cheapest failure to last: open, integrity, version; the first that fails decides
    // the answer.
    auto conn = store::Connection::open(probe);
    if (!conn) {
      problem = backup_problem::Damaged{conn.error().message};
    } else if (auto check = store::quick_check(*conn); !check || *check != "ok") {
      problem = backup_problem::Damaged{check ? *check : store::to_text(check.error())};
    } else if (auto version = store::schema_version(*conn); !version) {
      problem = backup_problem::Damaged{store::to_text(version.error())};
    } else if (*version > store::kSchemaVersion) {
      // Only a higher version is refused. If this app has 12, a backup at 13 gives Newer{13, 12},
      // while 12 or 11 passes and is left to the migration.
      problem = backup_problem::Newer{*version, store::kSchemaVersion};
    }
  }
  // The empty suffix removes the copy itself, the others the side files SQLite may have made next
  // to it. A missing one is no error, and the result is ignored.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::filesystem::remove(std::filesystem::path(probe.string() + suffix), ec);
  }
  return problem;
}

store::StoreResult<OpenedStore> open_store(const std::filesystem::path& data_folder) {
  OpenedStore out;
  (void)store::remove_stale_temporaries(data_folder);
  // Has to come before restore_on_start, so that the marker of a refused backup is gone by the
  // time the restore runs.
  if (auto id = store::read_restore_marker(data_folder)) {
    if (auto problem = staged_backup_problem(data_folder, *id)) {
      const std::string reason = to_text(*problem);
      base::log_warn(kLog, "the staged backup can't be restored; keeping the current database backup={} reason={}",
                     *id, reason);
      (void)store::remove_file_with_retry(data_folder / store::kRestoreMarkerFile);
      out.restore_refused = fmt::format("The backup {} wasn't restored: {}.", *id, reason);
    }
  }
  auto restored = store::restore_on_start(data_folder);
  if (!restored) return std::unexpected(std::move(restored.error()));
  // The outer value tells whether the restore step failed, the inner one whether a backup was put
  // in place; without one the start goes on with the current file.
  if (*restored) {
    base::log_warn(kLog, "restored a backup on start backup={}", **restored);
    out.restored_backup = *restored;
  }
  // Looked at after the restore, which may have replaced the empty file, and before the migration,
  // which writes the schema so that the file no longer has zero bytes.
  out.empty_database_backup = newest_backup_of_an_empty_database(data_folder);
  if (out.empty_database_backup) {
    base::log_warn(kLog, "the database file is empty; starting with an empty store newest_backup={}",
                   *out.empty_database_backup);
  }
  auto db = store::migrate_database(data_folder);
  if (!db) return std::unexpected(std::move(db.error()));
  out.db = std::make_shared<store::Database>(std::move(*db));
  return out;
}

}  // namespace corvalith::engine
