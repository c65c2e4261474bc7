// Putting one screen of a theme into OBS: the overlay that shows it (made,
// or reused and kept in step with the theme's names), the scene it goes in,
// the user's old pictures hidden when it replaces a scene, one browser
// source on top, what lies under it and, on breaks, the microphones. Every
// change OBS accepted is written into the theme's record and saved right
// after it, so a failure half way, or the program killed half way, still
// leaves a record that can take it all out again.
#pragma once

#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "core/design/design.hpp"
#include "core/design/obs/obs_theme.hpp"
#include "core/design/scene.hpp"
#include "engine/designs/design_overlays.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "obs/client/obs_client.hpp"
#include "obs/control/obs_requests.hpp"

namespace corvalith::show {

// Borrowed for the one call.
struct ThemeScreenPut {
  const std::string& scene;  // the OBS scene the screen goes into
  const std::vector<std::string>& microphones;
  const std::vector<engine::OverlayView>& overlays;
  const core::Design& design;
  const core::Scene& theme_scene;
  const core::ScreenPlan& screen;
  const obs::ObsSceneList& obs_scenes;  // as listed before the first screen
};

// The screen's overlay name: "<scene name> (<design name>)", 60 characters, trimmed.
[[nodiscard]] std::string theme_overlay_name(std::string_view scene_name, std::string_view design_name);

// A break screen gets the microphones.
[[nodiscard]] bool is_break_screen(const core::ScreenPlan& screen);

// One line for the user: In the scene "X" / On top of "X", what lies under
// it, the mic, how many old sources were hidden.
[[nodiscard]] async::Task<engine::EngineResult<std::string>> put_theme_screen(engine::Engine& engine,
                                                                              const obs::ObsClient& client,
                                                                              ThemeScreenPut put,
                                                                              core::ObsTheme& record);

}  // namespace corvalith::show
