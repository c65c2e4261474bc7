#include "engine/jobs/settings/schedule_read.hpp"

#include "engine/jobs/settings/setting_jobs.hpp"

namespace corvalith::engine {

async::Task<EngineResult<std::vector<core::ScheduledStream>>> read_schedule(const Engine& engine) {
  auto loading = load_setting_job<ScheduleSetting>(engine);
  auto loaded = co_await std::move(loading);
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  co_return core::schedule_by_start(std::move(*loaded));
}

}  // namespace corvalith::engine
