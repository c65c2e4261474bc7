/*
 * Merges a patch into the moments settings and puts the result in force. The merge hands the
 * moments rules to the shared patch helper as a callback that returns the problem's text, or none
 * when the settings pass.
 */
#include "engine/studio/moments_config_change.hpp"

#include <utility>

#include "base/json/json.hpp"
#include "base/try.hpp"
#include "engine/engine.hpp"
#include "engine/jobs/settings/setting_docs.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/settings/config_patch.hpp"
#include "engine/settings/state_lock.hpp"
#include "engine/studio/studio_tools.hpp"

namespace corvalith::engine {

EngineResult<core::MomentsConfig> patch_moments_config(const core::MomentsConfig& current, const MomentsPatch& patch) {
  return merge_config_patch(current, patch, [](const core::MomentsConfig& next) -> std::optional<std::string> {
    if (auto problem = core::validate_moments_config(next)) return std::string(core::to_text(*problem));
    return std::nullopt;
  });
}

async::Task<EngineResult<core::MomentsConfig>> change_moments_config(Engine& engine, MomentsPatch patch) {
  auto locking = lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  // Read only once the lock is held, so the patch lands on the outcome of the change before it.
  CORVALITH_CO_TRY(auto next, patch_moments_config(engine.studio().moments(), patch));
  auto saving = save_setting_job<StudioMomentsSetting>(engine, next);
  CORVALITH_CO_CHECK_OR_RETURN(co_await std::move(saving));
  // Reached only after the save succeeded, so memory doesn't run ahead of the stored document.
  engine.studio().set_moments(next);
  co_return next;
}

}  // namespace corvalith::engine
