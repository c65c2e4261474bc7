// Changing the chat bot's modules by a patch one level deep: each module named
// gives the members to change, each of the JSON kind of its value in force;
// modules and members the settings lack are dropped. The result is read back
// whole (a number its member can't hold is refused there), checked by the
// module rules, saved as the "studio_modules" document and put in force, all
// under the engine's state lock.
#pragma once

#include <map>
#include <string>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "core/bot/commands/bot_modules.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

class Engine;

using ModulesPatch = std::map<std::string, json::Value>;

// The new settings, checked, or an invalid error; nothing is saved here.
[[nodiscard]] EngineResult<core::ModulesConfig> patch_modules_config(const core::ModulesConfig& current,
                                                                     const ModulesPatch& patch);

// The settings now in force.
[[nodiscard]] async::Task<EngineResult<core::ModulesConfig>> change_bot_modules(Engine& engine, ModulesPatch patch);

}  // namespace corvalith::engine
