/*
 * Runs pack and design package work on the blocking pool. Each job coroutine moves its arguments
 * into a lambda, hands that to run_blocking with the engine, and awaits the one answer.
 * run_blocking turns a store error into the engine error's store variant, so nothing here maps
 * errors. Only the pack export does more than forward: it makes the target's folder before the
 * store writes.
 */
#include "engine/jobs/pack_jobs.hpp"

#include <system_error>
#include <utility>

#include "base/version.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "store/design/design_export.hpp"
#include "store/pack/pack_export.hpp"

namespace corvalith::engine {

store::StoreResult<store::PackManifest> export_pack_to(store::Database& db, const std::filesystem::path& target) {
  const std::filesystem::path folder = target.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    // A folder that is already there is no error, so exporting to the same place again works. The
    // error_code form reports a failure in ec; a throw would reach the caller as an internal error
    // instead of a file error.
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::unexpected(store::StoreError::file(ec));
  }
  return store::export_pack(db, target, base::version());
}

async::Task<EngineResult<store::PackManifest>> export_pack_job(const Engine& engine, std::filesystem::path target) {
  // The lambda owns the path because a job that has started runs to its end even if the waiting
  // coroutine is dropped.
  auto job = run_blocking(engine, [target = std::move(target)](store::Database& db) { return export_pack_to(db, target); });
  co_return co_await std::move(job);
}

async::Task<EngineResult<store::PackImportSummary>> import_pack_job(const Engine& engine, std::filesystem::path pack) {
  auto job = run_blocking(engine, [pack = std::move(pack)](store::Database& db) { return store::import_pack(db, pack); });
  co_return co_await std::move(job);
}

async::Task<EngineResult<store::DesignManifest>> export_design_job(const Engine& engine, core::Design design,
                                                                   std::optional<core::Design> alert_design,
                                                                   std::filesystem::path target) {
  auto job = run_blocking(engine, [design = std::move(design), alert_design = std::move(alert_design),
                                   target = std::move(target)](store::Database& db) {
    return store::export_design(db, design, alert_design, target, base::version());
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<std::string>> backup_content_hash_job(const Engine& engine) {
  auto job = run_blocking(engine, [](store::Database& db) { return store::pack_content_hash(db); });
  co_return co_await std::move(job);
}

}  // namespace corvalith::engine
