/*
 * Changes the application settings under the engine state lock: the patch is merged into the
 * settings in force, saved, and then published in memory.
 */
#include "engine/settings/apply_settings.hpp"

#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings/state_lock.hpp"

namespace corvalith::engine {

async::Task<EngineResult<EngineSettings>> apply_settings_patch(Engine& engine, SettingsPatch patch) {
  auto locking = lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  auto next = patch_engine_settings(engine.settings().app(), patch);
  if (!next) co_return std::unexpected(std::move(next.error()));
  // A save over a damaged document takes it off the damaged list.
  auto write_job = save_setting_job<EngineSetting>(engine, *next);
  auto written = co_await std::move(write_job);
  if (!written) co_return std::unexpected(std::move(written.error()));
  // Comes after the save, so a refused patch or a failed write leaves the settings in force as
  // they were.
  engine.settings().set_app(*next);
  co_return std::move(*next);
}

}  // namespace corvalith::engine
