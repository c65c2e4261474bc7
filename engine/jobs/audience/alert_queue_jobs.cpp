/*
 * Wraps the store calls for the alert queue and its media in blocking jobs. Each lambda owns its
 * queue or ids, so the work doesn't depend on the caller's variables.
 */
#include "engine/jobs/audience/alert_queue_jobs.hpp"

#include <utility>

#include "engine/jobs/run_blocking.hpp"
#include "store/tables/alerts/alert_queue.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::engine {

async::Task<EngineResult<void>> save_alert_queue_job(const Engine& engine, core::AlertQueue queue) {
  auto job = run_blocking(engine, [queue = std::move(queue)](store::Database& db) {
    return store::save_alert_queue(db, queue);
  });
  co_return co_await std::move(job);
}

async::Task<void> delete_media_list_job(const Engine& engine, std::vector<std::string> ids) {
  auto job = run_blocking(engine, [ids = std::move(ids)](store::Database& db) {
    // Each result is discarded on its own, so an id without a row doesn't keep the later ones from
    // being deleted.
    for (const std::string& id : ids) (void)store::delete_media(db, id);
  });
  // Nobody waits on these deletions, so a failed job is dropped too.
  (void)co_await std::move(job);
}

async::Task<EngineResult<void>> delete_media_job(const Engine& engine, std::string id) {
  // Unlike the list job, this one hands the store's error back.
  auto job = run_blocking(engine, [id = std::move(id)](store::Database& db) { return store::delete_media(db, id); });
  co_return co_await std::move(job);
}

}  // namespace corvalith::engine
