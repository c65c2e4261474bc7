/*
 * Runs the backup listing and the manual backup as store jobs, the second ending by awaiting the
 * first for its answer.
 */
#include "engine/jobs/backup_jobs.hpp"

#include <utility>

#include "engine/jobs/run_blocking.hpp"
#include "store/db/database.hpp"

namespace corvalith::engine {

async::Task<EngineResult<std::vector<store::BackupInfo>>> list_backups_job(const Engine& engine) {
  auto job = run_blocking(engine, [](store::Database& db) { return store::list_backups(db.data_folder()); });
  co_return co_await std::move(job);
}

async::Task<EngineResult<std::vector<store::BackupInfo>>> make_manual_backup_job(const Engine& engine) {
  auto backing_up = run_blocking(engine, [](store::Database& db) { return db.backup_database("manual"); });
  auto made = co_await std::move(backing_up);
  if (!made) co_return std::unexpected(std::move(made.error()));
  // Started only once the backup has finished, so the list read from the data folder can include
  // it.
  auto listing = list_backups_job(engine);
  co_return co_await std::move(listing);
}

}  // namespace corvalith::engine
