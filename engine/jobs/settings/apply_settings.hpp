// The one way the application settings change: a checked patch, saved before it
// takes effect in memory, under the engine's state lock.
#pragma once

#include "base/async/task.hpp"
#include "engine/error.hpp"
#include "engine/settings/settings_patch.hpp"

namespace corvalith::engine {

class Engine;

[[nodiscard]] async::Task<EngineResult<EngineSettings>> apply_settings_patch(Engine& engine, SettingsPatch patch);

}  // namespace corvalith::engine
