// A whole Studio settings document handed to the Studio: checked, applied, read
// back, and the go-live side brought in step. The answer is
// {"settings", "restart", "restart_detail"?}: the settings the Studio now holds, and
// what only a restart or the end of the outputs applies ("restart" shortened past
// 60 characters, with the whole note in "restart_detail").
#pragma once

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "engine/error.hpp"
#include "studio/settings/studio_settings.hpp"

namespace corvalith::engine {

class Engine;

inline constexpr std::string_view kRestartNotesShort = "Some changes apply after a restart";

// A user's save (`from_auto_config` false) first puts back the settings of an
// automatic configuration left unconfirmed by an earlier run, and ends a pending
// one whose encoder settings it changes.
[[nodiscard]] async::Task<EngineResult<json::Value>> apply_studio_settings(Engine& engine,
                                                                         studio::StudioSettings settings,
                                                                         bool from_auto_config = false);

}  // namespace corvalith::engine
