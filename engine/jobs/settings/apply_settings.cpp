/*
 * Builds the new settings from those in memory, saves them with a blocking job, and only then
 * replaces the copy in memory. A refused patch or a failed save returns early and leaves that copy
 * as it was.
 */
#include "engine/jobs/settings/apply_settings.hpp"

#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/settings/settings_service.hpp"
#include "engine/settings/state_lock.hpp"
#include "base/try.hpp"

namespace corvalith::engine {

async::Task<EngineResult<EngineSettings>> apply_settings_patch(Engine& engine, SettingsPatch patch) {
  auto locking = lock_engine_state(engine);
  // The guard is held across the save, so two patches can't start from the same settings and lose
  // one of the changes.
  auto guard = co_await std::move(locking);
  CORVALITH_CO_TRY(auto next, patch_engine_settings(engine.settings().app(), patch));
  // A save over a damaged document takes it off the damaged list.
  auto write_job = save_setting_job<EngineSetting>(engine, next);
  CORVALITH_CO_CHECK_OR_RETURN(co_await std::move(write_job));
  engine.settings().set_app(next);
  co_return next;
}

}  // namespace corvalith::engine
