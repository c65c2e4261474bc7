// Putting a scene on air as one step of the show: through the rig, skipped
// when the scene would show no picture, every outcome a step row (never an error).
#pragma once

#include <string>

#include "base/async/task.hpp"
#include "core/show/show_session.hpp"
#include "show/rig/rig.hpp"

namespace corvalith::show {

// `rig`: the caller's rig result, borrowed; null to look the rig up here for
// this one step.
[[nodiscard]] async::Task<core::ShowStep> switch_scene_step(const engine::Engine& engine, std::string id,
                                                            std::string label, std::string scene,
                                                            const EngineResult<Rig>* rig = nullptr);

}  // namespace corvalith::show
