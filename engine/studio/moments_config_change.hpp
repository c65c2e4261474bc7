// Changing the moments settings by a patch: the members named in it, each
// checked against the kind of its value in force, then the whole against the
// moments rules; saved as their settings document and put in force at once,
// all under the engine's state lock so two changes never lose each other's.
#pragma once

#include <map>
#include <string>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "core/moments/moments_config.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

class Engine;

using MomentsPatch = std::map<std::string, json::Value>;

// The new settings, checked, or an invalid error; nothing is saved here.
[[nodiscard]] EngineResult<core::MomentsConfig> patch_moments_config(const core::MomentsConfig& current,
                                                                     const MomentsPatch& patch);

// The settings now in force.
[[nodiscard]] async::Task<EngineResult<core::MomentsConfig>> change_moments_config(Engine& engine, MomentsPatch patch);

}  // namespace corvalith::engine
