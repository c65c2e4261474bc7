/*
 * Runs a counter's change as one blocking job; the store call that makes the change also answers
 * with the value, so callers need no second read.
 */
#include "engine/jobs/audience/counter_jobs.hpp"

#include <utility>

#include "engine/jobs/run_blocking.hpp"

namespace corvalith::engine {

async::Task<EngineResult<std::int64_t>> change_counter_job(const Engine& engine, std::string name,
                                                          store::CounterChange change) {
  auto job = run_blocking(engine, [name = std::move(name), change](store::Database& db) {
    return store::change_counter(db, name, change);
  });
  co_return co_await std::move(job);
}

}  // namespace corvalith::engine
