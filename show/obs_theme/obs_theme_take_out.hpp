// Taking the theme out of OBS again: what it hid is shown, what it added and
// made is removed, OBS is moved off a theme scene first, and the show's role
// scenes and the alert look go back where the user hasn't changed them since.
// When OBS refused something, a reduced record of just that stays, so the
// take-out can be run again; otherwise the record is deleted.
#pragma once

#include <string_view>

#include "base/async/task.hpp"
#include "core/design/obs/obs_theme_view.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::show {

inline constexpr std::string_view kOnlyThemeScenes =
    "The theme's scenes are the only ones in OBS, and OBS needs one. Add a scene of your own, then take it out again.";

[[nodiscard]] async::Task<engine::EngineResult<core::ObsThemeResult>> obs_theme_take_out(engine::EngineRef engine);

}  // namespace corvalith::show
