/*
 * Works out how a theme's screens could be laid over the scenes a user already has in OBS, and
 * packs that plan with the lists needed to show and change it. design_obs_plan gathers the inputs
 * one after another, the design, the OBS listings and the stored record, and stops at the first
 * failure. It then hands them to propose_theme_plan, which computes the plan without any waiting
 * or requests.
 */
#include "show/obs_theme/theme_plan_proposal.hpp"

#include <utility>

#include "base/json/form.hpp"
#include "engine/designs/designs.hpp"
#include "engine/obs/open_obs_client.hpp"
#include "engine/obs_error_record.hpp"
#include "obs/theme/scene_roles.hpp"
#include "obs/theme/theme_plan_checks.hpp"
#include "show/obs_theme/obs_theme_apply.hpp"
#include "show/obs_theme/obs_theme_state.hpp"

namespace corvalith::show {

using json::field;

// The quoted names are the keys in the JSON and are independent of the C++ member names; changing
// one changes the format for whoever reads it.
CORVALITH_JSON_RECORD_FORM(ThemeScreenName, "ThemeScreenName", field("key", &ThemeScreenName::key),
                           field("name", &ThemeScreenName::name))
CORVALITH_JSON_RECORD_FORM(OldWidgetScenes, "OldWidgetScenes", field("source", &OldWidgetScenes::source),
                           field("vendor", &OldWidgetScenes::vendor), field("scenes", &OldWidgetScenes::scenes))
CORVALITH_JSON_RECORD_FORM(ThemePlanProposal, "ThemePlanProposal", field("plan", &ThemePlanProposal::plan),
                           field("screens", &ThemePlanProposal::screens),
                           field("obs_scenes", &ThemePlanProposal::obs_scenes),
                           field("obs_cameras", &ThemePlanProposal::obs_cameras),
                           field("old_widgets", &ThemePlanProposal::old_widgets),
                           field("applied", &ThemePlanProposal::applied))

core::ThemePlan propose_theme_plan(const core::Design& design, const core::ThemeContent& theme,
                                   const obs::ObsSceneList& scenes, const std::vector<obs::OldWidget>& widgets,
                                   const std::optional<core::ObsTheme>& stored) {
  std::vector<std::string> keys, old_sources;
  for (const auto& s : theme.scenes) keys.push_back(s.key);
  for (const auto& w : widgets) old_sources.push_back(w.source);
  // Without a stored record the list is empty, so no scene counts as made by the program.
  const std::vector<std::string> made = stored ? stored->made_scenes : std::vector<std::string>{};
  auto plan = obs::default_theme_plan(obs::theme_default_prefix(design.name), keys, scenes, old_sources, made);
  // Runs last, on the finished default plan, so what it carries over from the record is not
  // overwritten by defaults.
  if (stored) plan = obs::carry_over_theme_plan(*stored, std::move(plan));
  return plan;
}

async::Task<engine::EngineResult<ThemePlanProposal>> design_obs_plan(engine::EngineRef engine, std::string design_id) {
  auto resolving = engine::resolve_design(engine, std::move(design_id));
  auto design = co_await std::move(resolving);
  if (!design) co_return std::unexpected(std::move(design.error()));
  // Points into design, which therefore has to stay alive and unmoved to the end. The check stands
  // before the OBS connection is opened, so a design that is no theme is turned down even when OBS
  // is not running.
  const auto* theme = std::get_if<core::ThemeContent>(&design->content);
  if (theme == nullptr) co_return std::unexpected(engine::EngineError::invalid(std::string(kOnlyThemes)));

  auto opening = engine::open_obs_client(*engine);
  auto client = co_await std::move(opening);
  if (!client) co_return std::unexpected(std::move(client.error()));
  auto scenes_listing = obs::obs_list_scenes(*client);
  auto scenes = co_await std::move(scenes_listing);
  if (!scenes) co_return std::unexpected(engine::obs_engine_error(std::move(scenes.error())));
  auto widgets_listing = obs::obs_old_widgets(*client);
  auto widgets = co_await std::move(widgets_listing);
  if (!widgets) co_return std::unexpected(engine::obs_engine_error(std::move(widgets.error())));
  auto loading = obs_theme_state(*engine);
  auto stored = co_await std::move(loading);
  // Two layers: the outer one says whether loading worked, the inner one whether a record exists.
  // Having none is a normal case and goes on into the plan as an empty optional.
  if (!stored) co_return std::unexpected(std::move(stored.error()));
  auto inputs_listing = obs::obs_list_inputs(*client);
  auto inputs = co_await std::move(inputs_listing);
  if (!inputs) co_return std::unexpected(engine::obs_engine_error(std::move(inputs.error())));

  ThemePlanProposal out;
  out.plan = propose_theme_plan(*design, *theme, *scenes, *widgets, *stored);
  for (const auto& s : theme->scenes) out.screens.push_back({s.key, s.name});
  for (const auto& s : scenes->scenes) out.obs_scenes.push_back(s.name);
  for (const auto& i : *inputs) {
    if (obs::is_camera_source_kind(i.kind)) out.obs_cameras.push_back(i.name);
  }
  for (const auto& w : *widgets) {
    OldWidgetScenes entry{w.source, w.vendor, {}};
    for (const auto& p : w.placements) {
      // A widget placed several times in one scene lists that scene once, in order of first
      // appearance: placements in A, B, A give A, B.
      if (std::find(entry.scenes.begin(), entry.scenes.end(), p.scene) == entry.scenes.end()) {
        entry.scenes.push_back(p.scene);
      }
    }
    out.old_widgets.push_back(std::move(entry));
  }
  // Needs out.obs_scenes filled by the loop above, so it has to stay below it. Without a stored
  // record, applied keeps its default value.
  if (*stored) out.applied = core::build_obs_theme_view(**stored, std::span<const std::string>(out.obs_scenes));
  co_return out;
}

}  // namespace corvalith::show
