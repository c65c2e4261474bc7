// The scenes the show uses for its start, live, break and ending phases, as
// a theme reads them before it changes them and gives them back after.
#pragma once

#include <utility>

#include "base/async/task.hpp"
#include "core/design/obs/obs_theme.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "engine/studio/scenes_config_change.hpp"
#include "show/settings/show_settings.hpp"

namespace corvalith::show {

// The show settings' starting, live and ending scenes and the scene settings' BRB scene.
[[nodiscard]] core::RoleScenes show_scene_roles(const engine::Engine& engine);

// {"starting_scene", "live_scene", "ending_scene"} for the show settings and
// {"brb_scene"} for the scene settings, each a name or null.
[[nodiscard]] std::pair<ShowPatch, engine::ScenesPatch> role_scene_patches(const core::RoleScenes& roles);

// The show settings first; the scene settings only when that was saved.
[[nodiscard]] async::Task<engine::EngineResult<void>> set_show_scene_roles(engine::Engine& engine,
                                                                           const core::RoleScenes& roles);

}  // namespace corvalith::show
