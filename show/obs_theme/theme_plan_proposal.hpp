// What the program proposes before a theme goes into OBS: where each screen
// would go, what would lie under it and which show phase would use it,
// guessed from the user's OBS scenes and carried over from the theme put in
// before; with the facts a page needs to change the proposal (the theme's
// screens, OBS's scenes and cameras, other services' widgets, what is in OBS
// now). Only reads OBS.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "core/design/design.hpp"
#include "core/design/obs/obs_theme.hpp"
#include "core/design/obs/obs_theme_view.hpp"
#include "core/design/obs/theme_plan.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "obs/control/obs_requests.hpp"
#include "obs/theme/old_widgets.hpp"

namespace corvalith::show {

struct ThemeScreenName {
  std::string key;
  std::string name;
};
CORVALITH_JSON_RECORD(ThemeScreenName);

struct OldWidgetScenes {
  std::string source;
  std::string vendor;
  std::vector<std::string> scenes;
};
CORVALITH_JSON_RECORD(OldWidgetScenes);

struct ThemePlanProposal {
  core::ThemePlan plan;
  std::vector<ThemeScreenName> screens;
  std::vector<std::string> obs_scenes;
  std::vector<std::string> obs_cameras;
  std::vector<OldWidgetScenes> old_widgets;
  std::optional<core::ObsThemeView> applied;
};
CORVALITH_JSON_RECORD(ThemePlanProposal);

// The default plan for the theme against OBS's scenes, with the earlier
// put's choices carried over when there is one.
[[nodiscard]] core::ThemePlan propose_theme_plan(const core::Design& design, const core::ThemeContent& theme,
                                                 const obs::ObsSceneList& scenes,
                                                 const std::vector<obs::OldWidget>& widgets,
                                                 const std::optional<core::ObsTheme>& stored);

[[nodiscard]] async::Task<engine::EngineResult<ThemePlanProposal>> design_obs_plan(engine::EngineRef engine,
                                                                                 std::string design_id);

}  // namespace corvalith::show
