// Putting a theme design into the external OBS: under the theme lock, the
// plan (given, or proposed from OBS and the earlier put) is checked against
// the theme and OBS before anything changes; then the microphones, the
// screens, the show's role scenes, the old widgets, the alert style and the
// switch to the starting scene each give their own rows, a failing one never
// stopping the next, nothing ever rolled back. The record of what changed is
// saved once at the end.
#pragma once

#include <optional>
#include <string>

#include "base/async/task.hpp"
#include "core/design/obs/obs_theme_view.hpp"
#include "core/design/obs/theme_plan.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::show {

inline constexpr std::string_view kOnlyThemes =
    "design: only a theme can be put into OBS; use Add to OBS on an overlay instead.";

[[nodiscard]] async::Task<engine::EngineResult<core::ObsThemeResult>> obs_theme_apply(
    engine::EngineRef engine, std::string design_id, std::optional<core::ThemePlan> plan);

}  // namespace corvalith::show
