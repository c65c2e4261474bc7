/*
 * Loads the stored schedule with a blocking job and sorts it on every read, since the stored order
 * need not be by start. A key without a row loads as an empty list.
 */
#include "engine/jobs/settings/schedule_read.hpp"

#include "engine/jobs/settings/setting_jobs.hpp"
#include "base/try.hpp"

namespace corvalith::engine {

async::Task<EngineResult<std::vector<core::ScheduledStream>>> read_schedule(const Engine& engine) {
  auto loading = load_setting_job<ScheduleSetting>(engine);
  CORVALITH_CO_TRY(auto loaded, co_await std::move(loading));
  co_return core::schedule_by_start(std::move(loaded));
}

}  // namespace corvalith::engine
