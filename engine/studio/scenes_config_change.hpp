// Changing the scene automations (the BRB scene and its triggers, hotkeys,
// game scenes, event rules...) by a patch: the members named in it, each
// checked against the kind of its value in force, then the whole against the
// scene rules; saved as "studio_scenes" and put in force at once, under the
// engine's state lock so two changes never lose each other's.
#pragma once

#include <map>
#include <string>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "core/moments/scenes_config.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

class Engine;

using ScenesPatch = std::map<std::string, json::Value>;

// The new settings, checked, or an invalid error; nothing is saved here.
[[nodiscard]] EngineResult<core::ScenesConfig> merge_scenes_patch(const core::ScenesConfig& current,
                                                                  const ScenesPatch& patch);

// The settings now in force.
[[nodiscard]] async::Task<EngineResult<core::ScenesConfig>> patch_studio_scenes(Engine& engine, ScenesPatch patch);

}  // namespace corvalith::engine
