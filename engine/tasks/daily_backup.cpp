/*
 * Splits the work into an age test, a single pass and an endless loop around it. The pass reads
 * the newest backup's time, takes a backup if one is due, and turns a failure of either step into
 * one logged outcome. Nothing is remembered between passes, so a restart picks up from what the
 * backups folder holds.
 */
#include "engine/tasks/daily_backup.hpp"

#include <utility>

#include "base/async/runtime.hpp"
#include "base/log.hpp"
#include "base/time.hpp"
#include "engine/handoffs/cloud_backup.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/backup/backup_list.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::backups"};

}  // namespace

bool daily_backup_due(std::optional<std::int64_t> newest, std::int64_t now) {
  if (!newest) return true;
  if (*newest > now) return false;
  // In unsigned arithmetic the difference cannot overflow.
  const std::uint64_t age = static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(*newest);
  return age >= static_cast<std::uint64_t>(kDailyBackupAgeMs);
}

async::Task<DailyBackupPass> daily_backup_pass(EngineRef engine, std::int64_t now) {
  auto newest_job = run_blocking([folder = engine->store().data_folder()] { return store::newest_backup_time(folder); });
  auto newest = co_await std::move(newest_job);
  if (newest && !daily_backup_due(*newest, now)) co_return DailyBackupPass::fresh;
  // A folder that couldn't be read takes no backup: its error skips the next step and reaches the
  // same warning as a failed backup.
  EngineResult<void> taken = newest ? EngineResult<void>{} : std::unexpected(std::move(newest.error()));
  if (taken) {
    auto backup_job = run_blocking(*engine, [](store::Database& db) { return db.backup_database("daily"); });
    taken = co_await std::move(backup_job);
  }
  if (!taken) {
    base::log_warn(kLog, "couldn't take the daily backup; trying again in an hour err={}", to_text(taken.error()));
    co_return DailyBackupPass::failed;
  }
  base::log_info(kLog, "took the daily backup");
  // Only after a backup was taken: not after a fresh one was found, nor after a failure.
  start_cloud_backup_task(engine);
  co_return DailyBackupPass::taken;
}

async::Task<void> run_daily_backup(EngineRef engine) {
  for (;;) {
    // The clock is read anew for each pass, and the sleep starts once the pass is over.
    auto pass = daily_backup_pass(engine, base::now_unix_ms());
    (void)co_await std::move(pass);
    auto sleep = async::sleep_for(kDailyBackupSleep);
    co_await std::move(sleep);
  }
}

}  // namespace corvalith::engine
