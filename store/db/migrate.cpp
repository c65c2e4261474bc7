/*
 * Brings a data folder's database up to the current schema and returns the ready handle. The
 * writer is opened and checked first, then the version decides between refusing, backing up and
 * running scripts, and the readers open only once the schema is final. Each script commits
 * together with its number, so a run that stops halfway is taken up at the script that failed.
 */
#include "store/db/migrate.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "store/db/backup.hpp"
#include "store/db/schema.hpp"

namespace corvalith::store {

namespace {

constexpr base::LogTarget kLogTarget{"corvalith_store::db"};

// One script and its version stamp in one transaction, so a failed script
// never leaves a partial schema or a version it did not reach.
StoreStatus run_script(Connection& c, std::int64_t n) {
  if (auto b = c.execute_batch("BEGIN DEFERRED"); !b) return b;
  // Versions count from 1 and the array from 0, so version 10 is index 9. SQLite keeps
  // user_version in the database file under the same transaction, so the stamp rolls back with the
  // script.
  StoreStatus step = c.execute_batch(kMigrationScripts[static_cast<std::size_t>(n - 1)]);
  if (step) step = c.execute_batch(fmt::format("PRAGMA user_version = {}", n));
  if (step) step = c.execute_batch("COMMIT");
  // SQLite ends the transaction by itself on some errors, and then there is nothing left to roll
  // back. The caller gets the error in step, not the rollback's.
  if (!step && c.in_transaction()) (void)c.execute_batch("ROLLBACK");
  return step;
}

}  // namespace

StoreResult<std::int64_t> schema_version(Connection& c) { return query_one(c, "PRAGMA user_version", {}, col0_i64); }

StoreResult<Database> migrate_database(const std::filesystem::path& data_folder) {
  std::error_code ec;
  std::filesystem::create_directories(data_folder, ec);
  if (ec) return std::unexpected(StoreError::file(ec));

  const std::filesystem::path file = data_folder / kDatabaseFileName;
  std::error_code stat_ec;
  (void)std::filesystem::status(file, stat_ec);
  // Has to be asked before open_database, which creates a file that isn't there yet.
  const bool existed = !stat_ec && std::filesystem::exists(file, stat_ec);

  auto writer = open_database(file, true);
  if (!writer) return std::unexpected(std::move(writer.error()));
  auto version = schema_version(*writer);
  if (!version) return std::unexpected(std::move(version.error()));

  if (*version > kSchemaVersion) return std::unexpected(StoreError{StoreError::TooNew{*version, kSchemaVersion}});
  // A version 9 file gets a copy labelled before-v9, and if the copy fails no script runs.
  if (existed && *version > 0 && *version < kSchemaVersion) {
    auto backup = make_backup(*writer, data_folder, fmt::format("before-v{}", *version));
    if (!backup) return std::unexpected(std::move(backup.error()));
  }
  // From version 9 this starts at script 10; a stamp of zero or below starts at 1.
  for (std::int64_t n = std::max<std::int64_t>(*version, 0) + 1; n <= kSchemaVersion; ++n) {
    if (auto s = run_script(*writer, n); !s) return std::unexpected(std::move(s.error()));
    base::log_info(kLogTarget, "database migrated version={}", n);
  }

  auto readers = open_reader_connections(file, kReaderCount);
  if (!readers) return std::unexpected(std::move(readers.error()));
  return Database(data_folder, std::move(*writer), std::move(*readers));
}

StoreStatus checkpoint_wal(Database& db) {
  return db.with_connection([](Connection& c) -> StoreStatus {
    (void)c.set_busy_timeout(1000);
    struct Frames {
      std::int64_t busy, log, checkpointed;
    };
    auto r = query_one(c, "PRAGMA wal_checkpoint(TRUNCATE)", {}, [](const Row& row) -> StoreResult<Frames> {
      auto busy = row.i64(0);
      if (!busy) return std::unexpected(std::move(busy.error()));
      auto log = row.i64(1);
      if (!log) return std::unexpected(std::move(log.error()));
      auto done = row.i64(2);
      if (!done) return std::unexpected(std::move(done.error()));
      return Frames{*busy, *log, *done};
    });
    (void)c.set_busy_timeout(kBusyTimeoutMs);
    // The normal timeout is already back here, so a failed checkpoint doesn't leave the writer
    // with the short one.
    if (!r) return std::unexpected(std::move(r.error()));
    if (r->busy != 0) {
      base::log_warn(kLogTarget, "SQLite WAL checkpoint finished busy busy={} log_frames={} checkpointed={}", r->busy,
                     r->log, r->checkpointed);
    }
    return {};
  });
}

}  // namespace corvalith::store
