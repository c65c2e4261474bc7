/*
 * Merges a patch into the scene automations and puts the result in force. The merge is free of
 * side effects and passes the scene rules to the shared patch helper; the coroutine does the
 * reading, saving and replacing.
 */
#include "engine/studio/scenes_config_change.hpp"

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

EngineResult<core::ScenesConfig> merge_scenes_patch(const core::ScenesConfig& current, const ScenesPatch& patch) {
  return merge_config_patch(current, patch, [](const core::ScenesConfig& next) -> std::optional<std::string> {
    if (auto problem = core::validate_scenes_config(next)) return std::string(core::to_text(*problem));
    return std::nullopt;
  });
}

async::Task<EngineResult<core::ScenesConfig>> patch_studio_scenes(Engine& engine, ScenesPatch patch) {
  auto locking = lock_engine_state(engine);
  // The guard lives to the end of the coroutine, so the lock also covers the wait for the save.
  auto guard = co_await std::move(locking);
  CORVALITH_CO_TRY(auto next, merge_scenes_patch(engine.studio().scenes(), patch));
  auto saving = save_setting_job<StudioScenesSetting>(engine, next);
  // When the save fails, the scenes in force stay as they were.
  CORVALITH_CO_CHECK_OR_RETURN(co_await std::move(saving));
  engine.studio().set_scenes(next);
  co_return next;
}

}  // namespace corvalith::engine
