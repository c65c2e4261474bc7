/*
 * Undoes a put from its stored record, in the order OBS's items, the show's role scenes, the alert
 * look and last the record itself. The theme lock is held throughout, and nothing is changed until
 * the record is loaded, OBS has answered and a stream isn't found on a theme scene. Refused OBS
 * changes are collected instead of ending the run, and they decide at the end whether the record
 * is deleted or cut down to what is left. A later run then repeats just those.
 */
#include "show/obs_theme/obs_theme_take_out.hpp"

#include <algorithm>
#include <utility>

#include "engine/designs/designs.hpp"
#include "engine/obs/obs_link_state.hpp"
#include "engine/obs/open_obs_client.hpp"
#include "engine/obs_error_record.hpp"
#include "obs/control/obs_requests.hpp"
#include "obs/theme/theme_edits.hpp"
#include "show/obs_theme/obs_theme_state.hpp"
#include "show/obs_theme/theme_roles.hpp"

namespace corvalith::show {

namespace {

using core::ThemeStepStatus;

engine::EngineError obs_failure(obs::ObsError error) { return engine::obs_engine_error(std::move(error)); }

// No name counts as not held, so callers can pass an unset role or an unknown current scene
// straight in.
bool holds(const std::vector<std::string>& names, const std::optional<std::string>& name) {
  return name && std::find(names.begin(), names.end(), *name) != names.end();
}

// Gives "1 scene" for one and "0 scenes" or "2 scenes" otherwise.
std::string plural(std::size_t n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

// The user's value where they changed it since the put, else the one from before.
std::optional<std::string> given_back(const std::optional<std::string>& now, const std::optional<std::string>& set,
                                      const std::optional<std::string>& before) {
  // If the put set the live scene to "Gameplay" and it still is, the earlier value comes back,
  // even when that is none. If the user has since chosen "Just Chatting", that stays.
  return now == set ? before : now;
}

}  // namespace

async::Task<engine::EngineResult<core::ObsThemeResult>> obs_theme_take_out(engine::EngineRef engine) {
  // The guard lives until the coroutine ends, so another theme change that takes this lock can't
  // touch OBS or the record between the load here and the save or delete at the end.
  auto locking = engine->obs_link().theme_lock.lock();
  auto theme_guard = co_await std::move(locking);

  auto loading = obs_theme_state(*engine);
  auto stored = co_await std::move(loading);
  if (!stored) co_return std::unexpected(std::move(stored.error()));
  if (!*stored) {
    co_return std::unexpected(engine::EngineError{engine::EngineError::NotFoundRecord{
        "no_theme_in_obs", "Corvalith hasn't put a theme into OBS.", "Put a theme into OBS from Designs first."}});
  }
  const core::ObsTheme theme = std::move(**stored);

  auto opening = engine::open_obs_client(*engine);
  auto client = co_await std::move(opening);
  if (!client) co_return std::unexpected(std::move(client.error()));

  auto asking = obs::obs_stream_status(*client);
  auto streaming = co_await std::move(asking);
  // Being live matters just when OBS shows a scene that would be removed; a stream on one of the
  // user's own scenes goes on through the take-out. This check comes before the first change, so a
  // refusal leaves OBS and the record as they were.
  if (streaming && *streaming) {
    auto program_asking = obs::obs_program_scene(*client);
    auto program = co_await std::move(program_asking);
    if (!program) co_return std::unexpected(obs_failure(std::move(program.error())));
    if (holds(theme.made_scenes, program->current)) {
      co_return std::unexpected(engine::EngineError{engine::EngineError::Record{engine::ErrorRecord{
          engine::ErrorKind::Conflict, "theme_on_air",
          "You're live on \"" + *program->current + "\", one of the theme's scenes.",
          "Switch OBS to one of your own scenes first, or take it out after the stream."}}});
    }
  }

  // One list for each kind of change in the record, in the same shape, so that what OBS refused
  // can be put back into a reduced record as it is.
  std::vector<core::HiddenItem> refused_hidden;
  std::vector<core::ScenePair> refused_added;
  std::vector<std::string> refused_inputs, refused_scenes;
  core::ObsThemeResult result;

  for (const auto& [scene, item] : theme.hidden) {
    auto showing = obs::obs_show_scene_item(*client, scene, item);
    if (!co_await std::move(showing)) refused_hidden.emplace_back(scene, item);
  }
  // Scene items go before the inputs they show: OBS drops an input's items together with the
  // input, so afterwards there would be nothing left to remove by this pair.
  for (const auto& [scene, source] : theme.added_items) {
    auto removing = obs::obs_remove_source_from_scene(*client, scene, source);
    if (!co_await std::move(removing)) refused_added.emplace_back(scene, source);
  }
  for (const auto& input : theme.made_inputs) {
    auto removing = obs::obs_remove_input(*client, input);
    if (!co_await std::move(removing)) refused_inputs.push_back(input);
  }

  // Scenes are listed afresh, because the user may have added, renamed or deleted some since the
  // put. A failure here returns before the roles, the alerts or the record are touched, so the
  // next run starts from the full record.
  auto names_asking = obs::obs_program_scene(*client);
  auto names = co_await std::move(names_asking);
  if (!names) co_return std::unexpected(obs_failure(std::move(names.error())));
  // The first scene the theme didn't make. It shows that OBS keeps a scene after the removal, and
  // it is the last choice to switch to.
  const auto own = std::find_if(names->names.begin(), names->names.end(), [&](const std::string& n) {
    return std::find(theme.made_scenes.begin(), theme.made_scenes.end(), n) == theme.made_scenes.end();
  });
  const bool has_own = own != names->names.end();
  if (!has_own) {
    // OBS needs at least one scene, so none is tried; all of them count as refused and stay in the
    // record for the next run.
    refused_scenes = theme.made_scenes;
  } else {
    if (holds(theme.made_scenes, names->current)) {
      // OBS can't remove the scene it shows: it goes to one of the user's first.
      const auto usable = [&](const std::optional<std::string>& s) {
        // A remembered scene may have been deleted since, or may be one of the theme's own, so it
        // has to be in today's list and not be about to go.
        return s && holds(names->names, s) && !holds(theme.made_scenes, s);
      };
      // The scene OBS showed before the put comes first, then the live scene from before, then the
      // first of the user's own. With "Gameplay" remembered but deleted since, the earlier live
      // scene is taken if it still exists.
      std::string target = *own;
      if (usable(theme.scene_before)) {
        target = *theme.scene_before;
      } else if (usable(theme.roles_before.live)) {
        target = *theme.roles_before.live;
      }
      // The outcome of the switch gets no row of its own; the rows count the removals below.
      auto switching = obs::obs_set_program_scene(*client, target);
      (void)co_await std::move(switching);
    }
    for (const auto& scene : theme.made_scenes) {
      auto removing = obs::obs_remove_scene(*client, scene);
      if (!co_await std::move(removing)) refused_scenes.push_back(scene);
    }
  }

  // This sum decides both the OBS row here and, further down, whether the record is kept. One
  // refused input and two refused scenes read as "OBS refused 3 changes".
  const std::size_t refused = refused_hidden.size() + refused_added.size() + refused_inputs.size() + refused_scenes.size();
  if (refused == 0) {
    result.steps.push_back({"obs", "OBS", ThemeStepStatus::Done,
                            "Took out " + plural(theme.made_scenes.size(), "scene") + " and Corvalith's sources."});
  } else if (!has_own) {
    result.steps.push_back({"obs", "OBS", ThemeStepStatus::Failed, std::string(kOnlyThemeScenes)});
  } else {
    result.steps.push_back({"obs", "OBS", ThemeStepStatus::Failed,
                            "OBS refused " + plural(refused, "change") + ". Check OBS is open, then take it out again."});
  }

  // The show's scenes, where the user left the theme's choice in place.
  {
    // Each role is decided by itself, so a user who changed just the ending scene keeps that one
    // and gets the other three back. This runs even when OBS refused something.
    const core::RoleScenes now = show_scene_roles(*engine);
    const core::RoleScenes back{given_back(now.starting, theme.roles_set.starting, theme.roles_before.starting),
                                given_back(now.live, theme.roles_set.live, theme.roles_before.live),
                                given_back(now.brb, theme.roles_set.brb, theme.roles_before.brb),
                                given_back(now.ending, theme.roles_set.ending, theme.roles_before.ending)};
    auto setting = set_show_scene_roles(*engine, back);
    auto set = co_await std::move(setting);
    result.steps.push_back(set ? core::ThemeStep{"roles", "Start show's scenes", ThemeStepStatus::Done,
                                                 "Back as they were."}
                               : core::ThemeStep{"roles", "Start show's scenes", ThemeStepStatus::Failed,
                                                 engine::to_text(set.error())});
  }

  // The alert look, unless the user picked another one since.
  if (theme.alert_changed) {
    // The look the theme brings is read from the design, and it stays none when the design can't
    // be resolved or isn't a theme.
    std::optional<std::string> theme_alert;
    auto resolving = engine::resolve_design(engine, theme.design_id);
    if (auto design = co_await std::move(resolving)) {
      if (const auto* content = std::get_if<core::ThemeContent>(&design->content)) theme_alert = content->alert_design;
    }
    auto reading = engine::read_active_alert_design(*engine);
    auto in_use = co_await std::move(reading);
    if (!in_use) co_return std::unexpected(std::move(in_use.error()));
    // A different look in use means the user picked it after the put. It is then left alone and no
    // alerts row is added.
    if (*in_use == theme_alert) {
      auto setting = engine::set_active_alert_design(engine, theme.alert_before);
      auto set = co_await std::move(setting);
      result.steps.push_back(set ? core::ThemeStep{"alerts", "Alert style", ThemeStepStatus::Done, "Back as it was."}
                                 : core::ThemeStep{"alerts", "Alert style", ThemeStepStatus::Failed,
                                                   engine::to_text(set.error())});
    }
  }

  // The roles and the alert look have had their turn, so the record that stays must not make the
  // next run undo them again.
  if (refused > 0) {
    core::ObsTheme reduced = theme;
    reduced.made_scenes = std::move(refused_scenes);
    reduced.made_inputs = std::move(refused_inputs);
    reduced.added_items = std::move(refused_added);
    reduced.hidden = std::move(refused_hidden);
    // With set and before equal, given_back returns the present value whatever it is: the one
    // equal to both gives itself, and another one counts as the user's.
    reduced.roles_set = reduced.roles_before;
    // Makes the next run pass over the alert look altogether.
    reduced.alert_changed = false;
    auto saving = save_obs_theme(*engine, reduced);
    auto saved = co_await std::move(saving);
    if (!saved) co_return std::unexpected(std::move(saved.error()));
    // The view is built from the reduced record, so the caller sees what is still in OBS. After a
    // full take-out the result's applied stays empty.
    auto viewing = obs_theme_view_with(&*client, reduced);
    result.applied = co_await std::move(viewing);
  } else {
    auto deleting = delete_obs_theme(*engine);
    auto deleted = co_await std::move(deleting);
    if (!deleted) co_return std::unexpected(std::move(deleted.error()));
  }
  co_return result;
}

}  // namespace corvalith::show
