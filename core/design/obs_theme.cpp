/*
 * Gives the records of an applied theme their JSON form and picks the record that a put works on.
 * The order in the field lists is also the order of values in the array form, so moving an entry
 * changes what a stored array means. Fields marked kDefault may be missing from stored text and
 * then keep the value from the struct.
 */
#include "core/design/obs_theme.hpp"

#include "base/json/form.hpp"
#include "base/json/tuple.hpp"

namespace corvalith::core {

using json::field;
using json::kDefault;

// The role stays required in the array form: only an object may leave it out.
CORVALITH_JSON_RECORD_FORM(AppliedScreen, "AppliedScreen", field("key", &AppliedScreen::key),
                           field("name", &AppliedScreen::name), field("scene", &AppliedScreen::scene),
                           field("overlay_id", &AppliedScreen::overlay_id), field("role", &AppliedScreen::role))

CORVALITH_JSON_RECORD_FORM(RoleScenes, "RoleScenes", field("starting", &RoleScenes::starting),
                           field("live", &RoleScenes::live), field("brb", &RoleScenes::brb),
                           field("ending", &RoleScenes::ending))

CORVALITH_JSON_RECORD_FORM(ObsTheme, "ObsTheme", field("design_id", &ObsTheme::design_id),
                           field("design_name", &ObsTheme::design_name), field("at", &ObsTheme::at),
                           field("screens", &ObsTheme::screens), field("made_scenes", &ObsTheme::made_scenes),
                           field("made_inputs", &ObsTheme::made_inputs), field("added_items", &ObsTheme::added_items),
                           field("hidden", &ObsTheme::hidden), field("roles_before", &ObsTheme::roles_before),
                           field("roles_set", &ObsTheme::roles_set),
                           field("alert_changed", &ObsTheme::alert_changed, kDefault),
                           field("alert_before", &ObsTheme::alert_before, kDefault),
                           field("scene_before", &ObsTheme::scene_before, kDefault),
                           field("mic_items", &ObsTheme::mic_items, kDefault), field("plan", &ObsTheme::plan, kDefault))

ObsTheme obs_theme_record_start(std::optional<ObsTheme> stored, std::string design_id, std::string design_name,
                                std::int64_t now_ms, RoleScenes roles_before, std::optional<std::string> scene_before) {
  // A stored record wins and the other arguments are dropped. On a second put, the current roles
  // and scene may already be the theme's own, so taking them as "before" would lose what a
  // take-out must put back. The move is needed because *stored is part of a parameter and would
  // otherwise be copied.
  if (stored) return std::move(*stored);
  ObsTheme fresh;
  fresh.design_id = std::move(design_id);
  fresh.design_name = std::move(design_name);
  fresh.at = now_ms;
  fresh.roles_before = std::move(roles_before);
  fresh.scene_before = std::move(scene_before);
  // The lists, roles_set, the alert fields and plan are still at their defaults here, as nothing
  // has been put in yet.
  return fresh;
}

}  // namespace corvalith::core
