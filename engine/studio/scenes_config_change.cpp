#include "engine/studio/scenes_config_change.hpp"

#include <utility>

#include "base/json/json.hpp"
#include "base/try.hpp"
#include "engine/engine.hpp"
#include "engine/jobs/settings/setting_docs.hpp"
#include "engine/jobs/settings/setting_jobs.hpp"
#include "engine/settings/patch_kind.hpp"
#include "engine/settings/state_lock.hpp"
#include "engine/studio/studio_tools.hpp"

namespace corvalith::engine {

EngineResult<core::ScenesConfig> merge_scenes_patch(const core::ScenesConfig& current, const ScenesPatch& patch) {
  const json::Value base = json::to_value(current);
  json::Value result = base;
  for (const auto& [member, value] : patch) {  // the map's order: by name, byte-wise
    const auto in_force = base.find(member);
    if (in_force == base.end()) continue;
    json::Value trial = base;
    trial[member] = value;
    if (!json::from_value<core::ScenesConfig>(trial)) {
      return std::unexpected(EngineError::invalid(patch_kind_message(member, *in_force)));
    }
    result[member] = value;
  }
  auto next = json::from_value<core::ScenesConfig>(result);
  if (!next) return std::unexpected(EngineError::invalid(json::to_text(next.error())));
  if (auto problem = core::validate_scenes_config(*next)) {
    return std::unexpected(EngineError::invalid(core::to_text(*problem)));
  }
  return std::move(*next);
}

async::Task<EngineResult<core::ScenesConfig>> patch_studio_scenes(Engine& engine, ScenesPatch patch) {
  auto locking = lock_engine_state(engine);
  auto guard = co_await std::move(locking);
  CORVALITH_CO_TRY(auto next, merge_scenes_patch(engine.studio().scenes(), patch));
  auto saving = save_setting_job<StudioScenesSetting>(engine, next);
  CORVALITH_CO_CHECK_OR_RETURN(co_await std::move(saving));
  engine.studio().set_scenes(next);
  co_return next;
}

}  // namespace corvalith::engine
