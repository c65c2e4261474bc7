/*
 * Chooses the microphones for a theme's screens, then puts each planned screen into OBS or takes
 * it out. The ObsTheme record is the shared state: it lists the scenes, inputs and items the theme
 * added or hid, and each removal that OBS accepts is struck from it, so a run that stops halfway
 * can be picked up by the next. Microphone selection fails as a whole on an OBS error, while a
 * screen's error only marks that screen's row. Role changes gather in the outcome and are not
 * saved here.
 */
#include "show/obs_theme/theme_screens.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/designs/overlay_changes.hpp"
#include "engine/obs_error_record.hpp"
#include "engine/studio/studio_tools.hpp"
#include "obs/control/answer_fields.hpp"
#include "obs/payload/obs_payloads.hpp"
#include "obs/theme/scene_roles.hpp"
#include "obs/theme/theme_edits.hpp"
#include "show/obs_theme/put_theme_screen.hpp"

namespace corvalith::show {

namespace {

// These are the field names looked up in the GetSpecialInputs answer; their order is also the
// order of the names returned.
constexpr std::array<const char*, 6> kSpecialInputs{"desktop1", "desktop2", "mic1", "mic2", "mic3", "mic4"};

engine::EngineError obs_failure(obs::ObsError error) { return engine::obs_engine_error(std::move(error)); }

bool holds(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The scene under the live screen: its `under`, else the scene it sits on.
std::optional<std::string> live_screen_base(const core::ThemePlan& plan) {
  // Only the first live screen counts. With neither `under` nor an OnTop or Replace place it gives
  // no base, and later live screens are not looked at.
  for (const auto& s : plan.screens) {
    if (s.role != core::ScreenRole::Live) continue;
    if (s.under) return s.under;
    if (const auto* on_top = std::get_if<core::place::OnTop>(&s.place)) return on_top->scene;
    if (const auto* replace = std::get_if<core::place::Replace>(&s.place)) return replace->scene;
    return std::nullopt;
  }
  return std::nullopt;
}

// Gives a role back its earlier scene only while it still points at the scene being taken out.
// With live on "Theme Live" and "Main" before, taking out "Theme Live" sets live to "Main"; a live
// role on "Other" stays as it is.
void reset_roles_of(core::RoleScenes& roles, const core::RoleScenes& before, const std::string& scene) {
  const auto reset = [&](std::optional<std::string>& role, const std::optional<std::string>& was) {
    if (role == scene) role = was;
  };
  reset(roles.starting, before.starting);
  reset(roles.live, before.live);
  reset(roles.brb, before.brb);
  reset(roles.ending, before.ending);
}

void set_role(core::RoleScenes& roles, core::ScreenRole role, const std::string& scene) {
  switch (role) {
    case core::ScreenRole::Starting: roles.starting = scene; break;
    case core::ScreenRole::Live: roles.live = scene; break;
    case core::ScreenRole::Brb: roles.brb = scene; break;
    case core::ScreenRole::Ending: roles.ending = scene; break;
  }
}

}  // namespace

async::Task<obs::ObsResult<std::vector<std::string>>> obs_special_inputs(const obs::ObsClient& client) {
  auto asking = client.request("GetSpecialInputs");
  auto answer = co_await std::move(asking);
  if (!answer) co_return std::unexpected(obs::classify_obs_error(std::move(answer.error())));
  std::vector<std::string> out;
  for (const char* slot : kSpecialInputs) {
    // An empty slot is null or missing rather than a string, so the result can hold fewer than six
    // names.
    const auto it = answer->find(slot);
    if (it != answer->end() && it->is_string()) out.push_back(it->get<std::string>());
  }
  co_return out;
}

async::Task<engine::EngineResult<std::vector<std::string>>> theme_microphones(const engine::Engine& engine,
                                                                              const obs::ObsClient& client,
                                                                              const core::ThemePlan& plan,
                                                                              core::ObsTheme& record) {
  std::vector<std::string> mics;
  if (!plan.mic_on_breaks) {
    // Turned off: the earlier microphone items come out; a refused one stays for later.
    auto earlier = std::exchange(record.mic_items, {});
    // The loop runs over the moved-out list because refused pairs are appended to record.mic_items
    // on the way, which would upset a loop over that list itself.
    for (auto& pair : earlier) {
      auto removing = obs::obs_remove_source_from_scene(client, pair.first, pair.second);
      auto removed = co_await std::move(removing);
      if (removed) {
        // The pair can be listed in added_items as well, so both lists must lose it once OBS has
        // removed the item.
        std::erase(record.added_items, pair);
      } else {
        record.mic_items.push_back(std::move(pair));
      }
    }
    co_return mics;
  }
  // Three sources are tried in turn, each only when the one before gave nothing: the microphones
  // named in the show settings, those in the scene under the live screen, then each microphone
  // input OBS has. One usable name in the settings is therefore enough to keep the other two out.
  auto listing = obs::obs_list_inputs(client);
  auto inputs = co_await std::move(listing);
  if (!inputs) co_return std::unexpected(obs_failure(std::move(inputs.error())));
  auto asking = obs_special_inputs(client);
  auto special = co_await std::move(asking);
  if (!special) co_return std::unexpected(obs_failure(std::move(special.error())));

  // A configured name that the kind check refuses is dropped without an error, so a list of only
  // such names falls through to the next source.
  for (const auto& name : engine.studio().show().mic_sources) {
    if (obs::check_obs_mic_kind(*special, *inputs, name)) mics.push_back(name);
  }
  if (mics.empty()) {
    if (const auto base = live_screen_base(plan)) {
      auto scenes_listing = obs::obs_list_scenes(client);
      auto scenes = co_await std::move(scenes_listing);
      if (!scenes) co_return std::unexpected(obs_failure(std::move(scenes.error())));
      for (const auto& s : scenes->scenes) {
        if (s.name != *base) continue;
        for (const auto& item : s.items) {
          // A scene can hold the same source more than once; the holds test keeps its name single.
          if (obs::check_obs_mic_kind(*special, *inputs, item.source) && !holds(mics, item.source)) {
            mics.push_back(item.source);
          }
        }
      }
    }
  }
  if (mics.empty()) {
    for (const auto& input : *inputs) {
      if (obs::check_obs_mic_kind(*special, *inputs, input.name)) mics.push_back(input.name);
    }
  }
  co_return mics;
}

// The screen is passed by value because put_theme_screens hands in an element of record.screens,
// which is erased near the end. A reference would leave `scene` dangling when reset_roles_of reads
// it afterwards.
async::Task<engine::EngineResult<void>> take_out_theme_screen(const engine::Engine& engine,
                                                             const obs::ObsClient& client, core::AppliedScreen screen,
                                                             core::ObsTheme& record, core::RoleScenes& roles) {
  const std::string& scene = screen.scene;
  // Stays empty when the overlay can't be loaded. The steps that need the source's name are then
  // skipped, and the rest of the clean-up still runs.
  std::optional<std::string> input;
  {
    auto loading = engine::load_overlay(engine.store_handle(), screen.overlay_id);
    auto overlay = co_await std::move(loading);
    if (overlay) input = obs::obs_object_name(overlay->name);
  }

  if (holds(record.made_scenes, scene)) {
    auto asking = obs::obs_program_scene(client);
    auto program = co_await std::move(asking);
    if (!program) co_return std::unexpected(obs_failure(std::move(program.error())));
    // This check comes before the first removal, so a refusal here leaves both OBS and the record
    // as they were.
    if (program->current == scene) co_return std::unexpected(engine::EngineError::conflict("\"" + scene + "\" is on air."));
    auto removing = obs::obs_remove_scene(client, scene);
    auto removed = co_await std::move(removing);
    if (!removed) co_return std::unexpected(obs_failure(std::move(removed.error())));
    // Struck off right after OBS agreed, so a failure further down doesn't leave a removed scene
    // in the list.
    std::erase(record.made_scenes, scene);
  } else {
    if (input) {
      auto removing = obs::obs_remove_source_from_scene(client, scene, *input);
      auto removed = co_await std::move(removing);
      if (!removed) co_return std::unexpected(obs_failure(std::move(removed.error())));
    }
    for (const auto& [hidden_scene, item] : record.hidden) {
      if (hidden_scene != scene) continue;
      auto showing = obs::obs_show_scene_item(client, hidden_scene, item);
      (void)co_await std::move(showing);  // a later take-out can't do better: the item stays off the list
    }
    for (const auto& [mic_scene, mic] : record.mic_items) {
      if (mic_scene != scene) continue;
      auto removing = obs::obs_remove_source_from_scene(client, mic_scene, mic);
      (void)co_await std::move(removing);
    }
    std::erase_if(record.hidden, [&](const core::HiddenItem& h) { return h.first == scene; });
  }
  // Runs after the scene or its item is gone. An input that is not in made_inputs stays in OBS, as
  // the theme didn't create it.
  if (input && holds(record.made_inputs, *input)) {
    auto removing = obs::obs_remove_input(client, *input);
    auto removed = co_await std::move(removing);
    if (!removed) co_return std::unexpected(obs_failure(std::move(removed.error())));
    std::erase(record.made_inputs, *input);
  }
  std::erase_if(record.added_items, [&](const core::ScenePair& p) { return p.first == scene; });
  std::erase_if(record.mic_items, [&](const core::ScenePair& p) { return p.first == scene; });
  // The screen leaves the record only after each removal that can return an error has passed.
  // After a refusal it is still listed, so the next run finds it and tries again.
  std::erase_if(record.screens, [&](const core::AppliedScreen& s) { return s.key == screen.key; });
  // Kept last so that a take-out that failed leaves the show's roles pointing where they did.
  reset_roles_of(roles, record.roles_before, scene);
  co_return engine::EngineResult<void>{};
}

// Works through the plan one screen at a time, so later screens see the record as earlier ones
// left it. A failure becomes that screen's row and the loop goes on, which is why the function has
// no error result of its own.
async::Task<void> put_theme_screens(engine::Engine& engine, const obs::ObsClient& client, ThemeScreensInput in,
                                    core::ObsTheme& record, ScreensOutcome& out) {
  for (const auto& screen : in.plan.screens) {
    const auto theme_screen = std::find_if(in.theme.scenes.begin(), in.theme.scenes.end(),
                                           [&](const core::Scene& s) { return s.key == screen.key; });
    // A planned key that the theme has no scene for is passed over and gets no row.
    if (theme_screen == in.theme.scenes.end()) continue;
    core::ThemeStep row{"screen." + screen.key, theme_screen->name, core::ThemeStepStatus::Done, ""};
    // No scene name means the plan leaves this screen out: it is taken out if an earlier put
    // applied it, else noted as skipped.
    const auto scene = obs::screen_scene_name(in.plan.prefix, theme_screen->name, screen.place);
    if (scene) {
      auto putting = put_theme_screen(engine, client,
                                      {*scene, in.microphones, in.overlays, in.design, *theme_screen, screen,
                                       in.obs_scenes},
                                      record);
      auto put = co_await std::move(putting);
      if (put) {
        row.detail = std::move(*put);
        // Roles change only after a successful put, so a failed screen never becomes the show's
        // scene for a phase. The same holds for the switch target.
        if (screen.role) {
          set_role(out.roles, *screen.role, *scene);
          if (*screen.role == core::ScreenRole::Starting) out.switch_target = *scene;
        }
      } else {
        row.status = core::ThemeStepStatus::Failed;
        row.detail = engine::to_text(put.error());
      }
    } else {
      const auto applied = std::find_if(record.screens.begin(), record.screens.end(),
                                        [&](const core::AppliedScreen& s) { return s.key == screen.key; });
      if (applied == record.screens.end()) {
        row.status = core::ThemeStepStatus::Skipped;
        row.detail = "Left out.";
      } else {
        // A successful call erases this element from record.screens, so `applied` must not be used
        // after it.
        auto taking = take_out_theme_screen(engine, client, *applied, record, out.roles);
        auto taken = co_await std::move(taking);
        if (taken) {
          row.detail = "Taken out.";
        } else {
          row.status = core::ThemeStepStatus::Failed;
          row.detail = engine::to_text(taken.error());
        }
      }
    }
    out.steps.push_back(std::move(row));
  }
}

}  // namespace corvalith::show
