// Changing the show settings by a patch: each member named in it is laid over
// the settings in force in name order, refused by the kind of its value in
// force when it doesn't fit; blank scene names and a blank preset become unset;
// the whole is checked by the show rules and the preset it names must still
// exist. Saved as the "studio_show" document, then put in force, all under the
// engine's state lock so two changes never lose each other's.
#pragma once

#include <map>
#include <string>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "core/show/show_config.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::show {

using ShowPatch = std::map<std::string, json::Value>;

// The merged and checked settings, or an invalid error; no preset lookup, nothing saved.
[[nodiscard]] engine::EngineResult<core::ShowConfig> merge_show_patch(const core::ShowConfig& current,
                                                                      const ShowPatch& patch);

// The settings now in force.
[[nodiscard]] async::Task<engine::EngineResult<core::ShowConfig>> patch_show_settings(engine::Engine& engine,
                                                                                    ShowPatch patch);

}  // namespace corvalith::show
