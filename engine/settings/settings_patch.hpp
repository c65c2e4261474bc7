// Changing the application settings by a patch: a JSON object of some members
// with their new values, applied member by member (in member-name order) to the
// current settings. A value of the wrong kind refuses the whole patch with the
// member's kind message, a result that breaks a value rule with that rule's
// message. Crash-report consent changes only through a patch that holds it alone;
// members the settings lack are ignored.
#pragma once

#include <map>
#include <string>

#include "base/json/value_fwd.hpp"
#include "engine/error.hpp"
#include "engine/engine_settings.hpp"

namespace corvalith::engine {

using SettingsPatch = std::map<std::string, json::Value>;

// The new settings, checked, or an invalid error; nothing is saved here.
[[nodiscard]] EngineResult<EngineSettings> patch_engine_settings(const EngineSettings& current, const SettingsPatch& patch);

}  // namespace corvalith::engine
