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

[[nodiscard]] async::Task<EngineResult<json::Value>> apply_studio_settings(Engine& engine,
                                                                         studio::StudioSettings settings);

}  // namespace corvalith::engine
