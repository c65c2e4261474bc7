/*
 * Puts a theme into OBS in a fixed order: screens, role scenes, old widgets, alert look, scene
 * switch, and last the plan and the view. One ObsTheme record runs through all of it and is saved
 * repeatedly, so the store knows what was changed if the work stops. Everything the plan needs is
 * read and checked before the first save. After that, a role, alert or switch step that fails
 * becomes a Failed row in the result, while a record that can't be saved ends the call with an
 * error.
 */
#include "show/obs_theme/obs_theme_apply.hpp"

#include <algorithm>
#include <utility>

#include "engine/clock.hpp"
#include "engine/designs/design_overlays.hpp"
#include "engine/designs/designs.hpp"
#include "engine/obs/obs_link_state.hpp"
#include "engine/obs/open_obs_client.hpp"
#include "engine/obs_error_record.hpp"
#include "obs/control/obs_requests.hpp"
#include "obs/theme/old_widgets.hpp"
#include "obs/theme/theme_plan_checks.hpp"
#include "show/obs_theme/obs_theme_state.hpp"
#include "show/obs_theme/theme_plan_proposal.hpp"
#include "show/obs_theme/theme_roles.hpp"
#include "show/obs_theme/theme_screens.hpp"

namespace corvalith::show {

namespace {

using core::ThemeStep;
using core::ThemeStepStatus;

engine::EngineError obs_failure(obs::ObsError error) { return engine::obs_engine_error(std::move(error)); }

int roles_with_scene(const core::RoleScenes& r) {
  return int(r.starting.has_value()) + int(r.live.has_value()) + int(r.brb.has_value()) + int(r.ending.has_value());
}

std::vector<std::string> scene_names(const obs::ObsSceneList& list) {
  std::vector<std::string> out;
  for (const auto& s : list.scenes) out.push_back(s.name);
  return out;
}

}  // namespace

async::Task<engine::EngineResult<core::ObsThemeResult>> obs_theme_apply(engine::EngineRef engine,
                                                                       std::string design_id,
                                                                       std::optional<core::ThemePlan> given) {
  auto locking = engine->obs_link().theme_lock.lock();
  // The guard lives in the coroutine's frame and holds the lock across every await below, so two
  // puts can't interleave their changes to OBS and the record.
  auto theme_guard = co_await std::move(locking);

  // Preparation: a failure here changes nothing.
  auto resolving = engine::resolve_design(engine, design_id);
  auto design = co_await std::move(resolving);
  if (!design) co_return std::unexpected(std::move(design.error()));
  // theme points into design, which therefore has to stay in place and unmoved until the end.
  const auto* theme = std::get_if<core::ThemeContent>(&design->content);
  if (theme == nullptr) co_return std::unexpected(engine::EngineError::invalid(std::string(kOnlyThemes)));

  auto loading = obs_theme_state(*engine);
  auto stored = co_await std::move(loading);
  if (!stored) co_return std::unexpected(std::move(stored.error()));
  // Worked out here because stored is moved into the record further down. With no stored theme, or
  // the same one put again, this is false.
  const bool switching = *stored && (*stored)->design_id != design->id;

  auto opening = engine::open_obs_client(*engine);
  auto client = co_await std::move(opening);
  if (!client) co_return std::unexpected(std::move(client.error()));

  auto scenes_listing = obs::obs_list_scenes(*client);
  auto obs_scenes = co_await std::move(scenes_listing);
  if (!obs_scenes) co_return std::unexpected(obs_failure(std::move(obs_scenes.error())));
  auto inputs_listing = obs::obs_list_inputs(*client);
  auto obs_inputs = co_await std::move(inputs_listing);
  if (!obs_inputs) co_return std::unexpected(obs_failure(std::move(obs_inputs.error())));

  core::ThemePlan plan;
  if (given) {
    plan = std::move(*given);
  } else {
    auto widgets_listing = obs::obs_old_widgets(*client);
    auto widgets = co_await std::move(widgets_listing);
    if (!widgets) co_return std::unexpected(obs_failure(std::move(widgets.error())));
    // The stored record goes into the proposal too, so this call must also come before stored is
    // moved.
    plan = propose_theme_plan(*design, *theme, *obs_scenes, *widgets, *stored);
  }
  std::vector<std::string> input_names;
  for (const auto& i : *obs_inputs) input_names.push_back(i.name);
  // A given plan and a proposed one pass the same check, against the names OBS reported just now,
  // not those known when the plan was made.
  if (auto problem = obs::check_theme_plan(plan, theme->scenes, scene_names(*obs_scenes), input_names)) {
    co_return std::unexpected(engine::EngineError::invalid(std::move(*problem)));
  }

  // The record and the rows.
  const std::int64_t now = engine->clock().now_unix_ms();
  core::ObsTheme record = core::obs_theme_record_start(std::move(*stored), design->id, design->name, now,
                                                       show_scene_roles(*engine), obs_scenes->current);
  // Set on whichever record the call above returned, so it names this design even when it carries
  // on from an earlier theme.
  record.design_id = design->id;
  record.design_name = design->name;
  record.at = now;
  core::ObsThemeResult result;
  if (switching) {
    result.steps.push_back({"switch_theme", "Theme", ThemeStepStatus::Done,
                            design->name + " takes the old theme's place."});
  }

  // Read before the first save, so a failure here still leaves the stored record as it was.
  auto overlays_reading = engine::overlays_with_addresses(*engine);
  auto overlays = co_await std::move(overlays_reading);
  if (!overlays) co_return std::unexpected(std::move(overlays.error()));

  // Saved before OBS changes at all, and again after every change: a put
  // killed half way leaves a record that the next start can take out.
  {
    auto saving = save_obs_theme(*engine, record);
    if (auto saved = co_await std::move(saving); !saved) co_return std::unexpected(std::move(saved.error()));
  }

  // The record is already stored at this point, so an error from here on leaves it in place.
  auto choosing = theme_microphones(*engine, *client, plan, record);
  auto microphones = co_await std::move(choosing);
  if (!microphones) co_return std::unexpected(std::move(microphones.error()));

  // Starts from the roles the show has now, with no switch target and no rows. put_theme_screens
  // gives back nothing directly; its results are read from this object, and a role it leaves alone
  // is set again to its present value.
  ScreensOutcome screens{show_scene_roles(*engine), std::nullopt, {}};
  auto putting = put_theme_screens(*engine, *client, {plan, *design, *theme, *obs_scenes, *overlays, *microphones},
                                   record, screens);
  co_await std::move(putting);
  for (auto& row : screens.steps) result.steps.push_back(std::move(row));

  // The show's role scenes, always. The values are written down before they
  // are set: a take-out gives back only a role that still holds them.
  {
    // Kept so that the record can go back to it if setting the roles fails.
    const core::RoleScenes roles_set_before = record.roles_set;
    record.roles_set = screens.roles;
    auto saving = save_obs_theme(*engine, record);
    if (auto saved = co_await std::move(saving); !saved) co_return std::unexpected(std::move(saved.error()));
    auto setting = set_show_scene_roles(*engine, screens.roles);
    auto set = co_await std::move(setting);
    if (set) {
      result.steps.push_back({"roles", "Start show's scenes", ThemeStepStatus::Done,
                              "Start show uses " + std::to_string(roles_with_scene(screens.roles)) + " of them."});
    } else {
      // This undoes the change in memory only; a later save writes it to the store.
      record.roles_set = roles_set_before;
      result.steps.push_back({"roles", "Start show's scenes", ThemeStepStatus::Failed, engine::to_text(set.error())});
    }
  }

  // The other services' widgets, hidden and never deleted.
  if (!plan.hide_old.empty()) {
    // Listed afresh, since a given plan comes without a reading and the screens have been put
    // since any earlier one.
    auto widgets_listing = obs::obs_old_widgets(*client);
    auto widgets = co_await std::move(widgets_listing);
    if (!widgets) {
      result.steps.push_back({"old", "Old widgets", ThemeStepStatus::Failed,
                              obs::obs_error_text(widgets.error())});
    } else {
      int hid = 0;
      for (const auto& w : *widgets) {
        if (std::find(plan.hide_old.begin(), plan.hide_old.end(), w.source) == plan.hide_old.end()) continue;
        for (const auto& at : w.placements) {
          // Items that were already off are left out of the record, so it lists only what was
          // hidden here. A source placed in three scenes, with one of them off, adds two entries
          // and counts as 2.
          if (!at.enabled) continue;
          auto hiding = obs::obs_set_source_visible(*client, at.scene, at.item_id, false);
          auto hidden = co_await std::move(hiding);
          if (!hidden) continue;
          record.hidden.emplace_back(at.scene, at.item_id);
          ++hid;
          // Saved after each item, so if the work stops at the third, the first two are already on
          // record.
          auto saving = save_obs_theme(*engine, record);
          if (auto saved = co_await std::move(saving); !saved) co_return std::unexpected(std::move(saved.error()));
        }
      }
      result.steps.push_back({"old", "Old widgets", ThemeStepStatus::Done,
                              hid > 0 ? "Hid " + std::to_string(hid) + " (not deleted)." : "Already hidden."});
    }
  }

  // The theme's alert look, remembering the one before the first change.
  if (plan.alert_style && theme->alert_design) {
    auto reading = engine::read_active_alert_design(*engine);
    auto before = co_await std::move(reading);
    if (!before) co_return std::unexpected(std::move(before.error()));
    // Written down first, as the roles are: a take-out gives back only the look it set.
    const bool changed_before = record.alert_changed;
    const std::optional<std::string> alert_before = record.alert_before;
    // Only the first change notes the earlier look. If look A was active, one theme set B and the
    // next sets C, alert_before stays A, because alert_changed is already true.
    if (!record.alert_changed) {
      record.alert_changed = true;
      record.alert_before = *before;
    }
    {
      auto saving = save_obs_theme(*engine, record);
      if (auto saved = co_await std::move(saving); !saved) co_return std::unexpected(std::move(saved.error()));
    }
    auto setting = engine::set_active_alert_design(engine, *theme->alert_design);
    auto set = co_await std::move(setting);
    if (set) {
      result.steps.push_back({"alerts", "Alert style", ThemeStepStatus::Done,
                              "Alerts play with " + design->name + "'s look."});
    } else {
      // Both values go back together: alert_changed left true would claim a change that didn't
      // happen and keep a later put from noting the look before it.
      record.alert_changed = changed_before;
      record.alert_before = alert_before;
      result.steps.push_back({"alerts", "Alert style", ThemeStepStatus::Failed, engine::to_text(set.error())});
    }
  }

  // OBS goes to the starting screen, unless it may be live.
  if (plan.switch_to_starting && screens.switch_target) {
    auto asking = obs::obs_stream_status(*client);
    auto streaming = co_await std::move(asking);
    // A status that can't be read counts as live, since changing the scene during a stream would
    // be seen by viewers. The failed case is tested first because the value may only be read when
    // there is one.
    if (!streaming || *streaming) {
      result.steps.push_back(
          {"switch", "OBS", ThemeStepStatus::Skipped, "You're live, so OBS stays on the scene it's on."});
    } else {
      auto switching_scene = obs::obs_set_program_scene(*client, *screens.switch_target);
      auto switched = co_await std::move(switching_scene);
      if (switched) {
        result.steps.push_back(
            {"switch", "OBS", ThemeStepStatus::Done, "OBS is on \"" + *screens.switch_target + "\"."});
      } else {
        // A failed switch is only reported; the screens and the other changes stay, and the call
        // still succeeds.
        result.steps.push_back({"switch", "OBS", ThemeStepStatus::Failed, obs::obs_error_text(switched.error())});
      }
    }
  }

  // The plan is written down last. This save also stores any role or alert values that were put
  // back after a failed step and not saved since.
  record.plan = plan;
  auto saving = save_obs_theme(*engine, record);
  auto saved = co_await std::move(saving);
  if (!saved) co_return std::unexpected(std::move(saved.error()));

  // The view is built from the finished record over the same open client, which has to outlive the
  // task.
  auto viewing = obs_theme_view_with(&*client, record);
  result.applied = co_await std::move(viewing);
  co_return result;
}

}  // namespace corvalith::show
