// The two middle stages of putting a theme into OBS: which microphones the
// break screens get (or taking out the ones put in before, once the user
// turned them off), then the screens in the plan's order, each put in, taken
// out again when the plan now leaves it out, or noted as left out; one row
// per screen. The record's lists stay exact throughout.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/async/task.hpp"
#include "core/design/design.hpp"
#include "core/design/obs/obs_theme.hpp"
#include "core/design/obs/obs_theme_view.hpp"
#include "engine/designs/design_overlays.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "obs/client/obs_client.hpp"
#include "obs/control/obs_requests.hpp"

namespace corvalith::show {

// What the screens stage leaves for the steps after it.
struct ScreensOutcome {
  core::RoleScenes roles;                    // the show's roles as the screens set them
  std::optional<std::string> switch_target;  // the starting screen's scene, put in by this run
  std::vector<core::ThemeStep> steps;
};

// OBS's global audio inputs (desktop and mic slots); they play everywhere already.
[[nodiscard]] async::Task<obs::ObsResult<std::vector<std::string>>> obs_special_inputs(const obs::ObsClient& client);

// The microphone names for the break screens; empty when the plan wants none
// (then the microphone items of earlier puts are taken out first).
[[nodiscard]] async::Task<engine::EngineResult<std::vector<std::string>>> theme_microphones(
    const engine::Engine& engine, const obs::ObsClient& client, const core::ThemePlan& plan, core::ObsTheme& record);

struct ThemeScreensInput {
  const core::ThemePlan& plan;
  const core::Design& design;
  const core::ThemeContent& theme;
  const obs::ObsSceneList& obs_scenes;
  const std::vector<engine::OverlayView>& overlays;
  const std::vector<std::string>& microphones;
};

[[nodiscard]] async::Task<void> put_theme_screens(engine::Engine& engine, const obs::ObsClient& client,
                                                  ThemeScreensInput in, core::ObsTheme& record,
                                                  ScreensOutcome& out);

// Takes one applied screen out of OBS: its scene when the theme made it
// (never while OBS shows it), else its source with what it hid and the
// microphones it added there; nothing of a browser source whose overlay is
// gone. The first refusal is the answer; what went stays gone.
[[nodiscard]] async::Task<engine::EngineResult<void>> take_out_theme_screen(const engine::Engine& engine,
                                                                           const obs::ObsClient& client,
                                                                           core::AppliedScreen screen,
                                                                           core::ObsTheme& record,
                                                                           core::RoleScenes& roles);

}  // namespace corvalith::show
