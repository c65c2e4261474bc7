/*
 * Turns the stored theme record into the smaller view for the page and makes JSON values of it.
 * build_obs_theme_view copies what it needs, so the view outlives both the record and the scene
 * list. The step status is written as a word, matched to the enum by position, so both lists must
 * keep the same order.
 */
#include "core/design/obs_theme_view.hpp"

#include <algorithm>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {

using json::field;

// The screen's overlay_id isn't carried into the view.
CORVALITH_JSON_RECORD_FORM(ObsThemeViewScreen, "ObsThemeViewScreen", field("key", &ObsThemeViewScreen::key),
                           field("name", &ObsThemeViewScreen::name), field("scene", &ObsThemeViewScreen::scene),
                           field("role", &ObsThemeViewScreen::role), field("found", &ObsThemeViewScreen::found))

CORVALITH_JSON_RECORD_FORM(ObsThemeView, "ObsThemeView", field("design_id", &ObsThemeView::design_id),
                           field("design_name", &ObsThemeView::design_name), field("at", &ObsThemeView::at),
                           field("screens", &ObsThemeView::screens))

CORVALITH_JSON_ENUM_FORM(ThemeStepStatus, "done", "skipped", "failed")

CORVALITH_JSON_RECORD_FORM(ThemeStep, "ThemeStep", field("id", &ThemeStep::id), field("label", &ThemeStep::label),
                           field("status", &ThemeStep::status), field("detail", &ThemeStep::detail))

CORVALITH_JSON_RECORD_FORM(ObsThemeResult, "ObsThemeResult", field("steps", &ObsThemeResult::steps),
                           field("applied", &ObsThemeResult::applied))

ObsThemeView build_obs_theme_view(const ObsTheme& theme, std::optional<std::span<const std::string>> obs_scenes) {
  ObsThemeView view{.design_id = theme.design_id, .design_name = theme.design_name, .at = theme.at, .screens = {}};
  view.screens.reserve(theme.screens.size());
  for (const AppliedScreen& s : theme.screens) {
    std::optional<bool> found;
    // Without a list, found stays unset, which means unknown. An empty list is different: OBS was
    // asked and has no scenes, so each screen gets false.
    if (obs_scenes) found = std::ranges::find(*obs_scenes, s.scene) != obs_scenes->end();
    view.screens.push_back({.key = s.key, .name = s.name, .scene = s.scene, .role = s.role, .found = found});
  }
  return view;
}

// An empty optional becomes a JSON null, so callers needn't treat "no theme" separately.
json::Value obs_theme_view_to_json(const std::optional<ObsThemeView>& view) { return json::to_value(view); }
json::Value obs_theme_result_to_json(const ObsThemeResult& result) { return json::to_value(result); }

}  // namespace corvalith::core
