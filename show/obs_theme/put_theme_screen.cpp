/*
 * Puts one theme screen into OBS as a chain of awaited requests, where the first failure ends the
 * call and leaves the earlier steps in place. The overlay comes first, because its name decides
 * the browser source's name and its url and size fill that source's settings. The scene follows,
 * then hiding, the source itself, stacking, fitting, and last what goes along with it. The record
 * passed in runs through all steps: it tells what an earlier put made, and so what may be renamed
 * or reused. Running it again for the same screen finds the existing pieces and adds only what is
 * absent.
 */
#include "show/obs_theme/put_theme_screen.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/design/overlay_names.hpp"
#include "engine/designs/overlay_list.hpp"
#include "engine/obs_error_record.hpp"
#include "engine/settings/state_lock.hpp"
#include "obs/control/answer_fields.hpp"
#include "obs/payload/obs_payloads.hpp"
#include "obs/theme/theme_edits.hpp"
#include "show/obs_theme/obs_theme_state.hpp"

namespace corvalith::show {

namespace {

using obs::request_data;

// Compared with the kinds OBS reports and also sent as the kind to list or create, so the text
// must match OBS's own spelling.
constexpr std::string_view kBrowserSource = "browser_source";
constexpr std::string_view kImageSource = "image_source";
// Screen keys that count as breaks even when the screen has no role; is_break_screen compares them
// exactly, case included.
constexpr std::array<std::string_view, 6> kBreakKeys{"brb", "paused", "ending", "offline", "starting_soon",
                                                     "getting_ready"};

// Failures reach the caller in two hops: a client failure is first classified as an OBS error, and
// that becomes an engine error. Results of the obs:: helpers are already classified and enter
// here; raw requests and unreadable answer fields enter through request_failure.
engine::EngineError obs_failure(obs::ObsError error) { return engine::obs_engine_error(std::move(error)); }
engine::EngineError request_failure(obs::ClientFailure failure) {
  return obs_failure(obs::classify_obs_error(std::move(failure)));
}

// Exact, case-sensitive match over the whole list.
bool holds(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The names of one answer's list, each read from `member`.
obs::Field<std::vector<std::string>> names_of(const json::Value& answer, const char* list, const char* member) {
  auto items = obs::array_field(answer, list);
  if (!items) return std::unexpected(items.error());
  std::vector<std::string> out;
  for (const auto& item : **items) {
    auto name = obs::text_field(item, member);
    // One unreadable entry fails the whole list. A list with that entry left out would look like
    // "this name is not in OBS", and the callers would then go on to create it.
    if (!name) return std::unexpected(name.error());
    out.push_back(std::move(*name));
  }
  return out;
}

// Without a kind the answer covers inputs of every kind, which a check for a free name needs; with
// a kind it is narrowed to that one. The kind is a view, so its text must outlive the task.
async::Task<engine::EngineResult<std::vector<std::string>>> input_names(const obs::ObsClient& client,
                                                                        std::optional<std::string_view> kind) {
  json::Value data = request_data();
  if (kind) data["inputKind"] = std::string(*kind);
  auto asking = client.request("GetInputList", std::move(data));
  auto answer = co_await std::move(asking);
  if (!answer) co_return std::unexpected(request_failure(std::move(answer.error())));
  auto names = names_of(*answer, "inputs", "inputName");
  if (!names) co_return std::unexpected(request_failure(std::move(names.error())));
  co_return std::move(*names);
}

// Read afresh from OBS on each call, so a scene renamed or created a moment ago is seen.
async::Task<engine::EngineResult<std::vector<std::string>>> scene_names(const obs::ObsClient& client) {
  auto asking = client.request("GetSceneList");
  auto answer = co_await std::move(asking);
  if (!answer) co_return std::unexpected(request_failure(std::move(answer.error())));
  auto names = names_of(*answer, "scenes", "sceneName");
  if (!names) co_return std::unexpected(request_failure(std::move(names.error())));
  co_return std::move(*names);
}

// Sends one request whose answer is not read.
async::Task<engine::EngineResult<json::Value>> send(const obs::ObsClient& client, std::string_view type,
                                                    json::Value data) {
  auto asking = client.request(type, std::move(data));
  auto answer = co_await std::move(asking);
  if (!answer) co_return std::unexpected(request_failure(std::move(answer.error())));
  // For changes the callers test only for failure; the scene item list and the video settings are
  // read from this value.
  co_return std::move(*answer);
}

// An input's name stands in two places of the record: among the made inputs and as the source half
// of the (scene, source) pairs. Both must change together, or the record would point to a name OBS
// no longer has. The scene half stays as it is.
void rename_in_record(core::ObsTheme& record, const std::string& from, const std::string& to) {
  std::replace(record.made_inputs.begin(), record.made_inputs.end(), from, to);
  for (auto& [scene, source] : record.added_items) {
    if (source == from) source = to;
  }
}

// Null when the screen has no entry. The pointer leads into record.screens and is valid only until
// that vector changes, which in put_theme_screen happens in step 12.
const core::AppliedScreen* applied_screen(const core::ObsTheme& record, std::string_view key) {
  const auto it = std::find_if(record.screens.begin(), record.screens.end(),
                               [&](const core::AppliedScreen& s) { return s.key == key; });
  return it == record.screens.end() ? nullptr : &*it;
}

// An item without a reported kind is left alone. One that is already off is skipped too, so it
// never enters record.hidden as something this program switched off, and a second put neither
// records nor counts the same item twice.
bool should_hide(const obs::ObsSceneItem& item) {
  if (!item.kind || (*item.kind != kImageSource && *item.kind != kBrowserSource)) return false;
  return item.enabled && !item.source.starts_with(obs::kOwnSourceMark);
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Saved before the next request to OBS, so that a program killed half way
// finds at its next start all that OBS holds of this put, and can take it out.
async::Task<engine::EngineResult<void>> written_down(const engine::Engine& engine, const core::ObsTheme& record) {
  auto saving = save_obs_theme(engine, record);
  co_return co_await std::move(saving);
}

}  // namespace

// The trim comes after the cut, since cutting at the limit can leave a space at the end. Scene
// "Live" of design "Neon" gives "Live (Neon)"; a name over the limit loses its tail, closing
// bracket included.
std::string theme_overlay_name(std::string_view scene_name, std::string_view design_name) {
  const std::string whole = std::string(scene_name) + " (" + std::string(design_name) + ")";
  return std::string(base::trim(base::take_chars(whole, core::kMaxOverlayName)));
}

// Any role but Live decides at once. With the role Live, or none, the key still has its say: key
// "brb" with role Live is a break, key "gameplay" without a role is not.
bool is_break_screen(const core::ScreenPlan& screen) {
  if (screen.role && *screen.role != core::ScreenRole::Live) return true;
  return std::find(kBreakKeys.begin(), kBreakKeys.end(), screen.key) != kBreakKeys.end();
}

// The references, and all that put borrows, must stay alive until the task is done, as they are
// used after each suspension. The record is changed in place as OBS accepts each change, so on an
// error the caller's copy already holds what was done up to then.
async::Task<engine::EngineResult<std::string>> put_theme_screen(engine::Engine& engine, const obs::ObsClient& client,
                                                                ThemeScreenPut put, core::ObsTheme& record) {
  const std::string& scene = put.scene;
  const core::ScreenPlan& screen = put.screen;

  // Step 1: the overlay of the earlier put, else one made from this screen.
  const engine::OverlayView* reused = nullptr;
  // The recorded overlay id is tried first because it holds even when the overlay's name has
  // changed. If that overlay is gone from the list, reused stays null and the search below takes
  // over.
  if (const auto* earlier = applied_screen(record, screen.key)) {
    for (const auto& o : put.overlays) {
      if (o.overlay.id == earlier->overlay_id) reused = &o;
    }
  }
  if (!reused) {
    for (const auto& o : put.overlays) {
      // The fallback needs both the design and the screen key to match, as one design has an
      // overlay for each of its screens. The first match wins.
      if (o.overlay.design && o.overlay.design->id == put.design.id && o.overlay.design->scene == screen.key) {
        reused = &o;
        break;
      }
    }
  }
  const std::string wanted = theme_overlay_name(put.theme_scene.name, put.design.name);

  // Step 2: the state lock only around the overlay's making, never over a request to OBS.
  std::optional<engine::OverlayView> view;
  {
    auto locking = engine::lock_engine_state(engine);
    auto guard = co_await std::move(locking);
    // Passing the id makes this work on the existing overlay; nullopt asks for a new one under the
    // wanted name.
    auto applying = engine::apply_design_to_overlay(
        engine, reused ? std::optional<std::string>(reused->overlay.id) : std::nullopt, wanted, put.design,
        put.theme_scene);
    auto applied = co_await std::move(applying);
    guard.unlock();
    if (!applied) co_return std::unexpected(std::move(applied.error()));
    view = std::move(*applied);
  }

  // Step 3: a reused overlay follows the theme's names, and so does its browser source.
  if (reused && view->overlay.name != wanted) {
    auto reading = engine::list_overlays(engine);
    auto all = co_await std::move(reading);
    if (!all) co_return std::unexpected(std::move(all.error()));
    std::vector<std::string> others;
    for (const auto& o : *all) {
      // Its own name is left out, or the overlay would count as a clash with itself.
      if (o.id != view->overlay.id) others.push_back(o.name);
    }
    const std::string fresh = core::unique_overlay_name(others, wanted);
    // When another overlay holds the wanted name, the unique one may turn out to be the name this
    // overlay already has; then there is nothing to rename.
    if (fresh != view->overlay.name) {
      const std::string old_input = obs::obs_object_name(view->overlay.name);
      const std::string new_input = obs::obs_object_name(fresh);
      auto listing = input_names(client, std::nullopt);
      auto inputs = co_await std::move(listing);
      if (!inputs) co_return std::unexpected(std::move(inputs.error()));
      // The rename needs the old source present and the new name free, since OBS refuses a name in
      // use. If the user deleted the old source, or the new name exists, step 6 simply looks for
      // the new name.
      if (holds(*inputs, old_input) && !holds(*inputs, new_input)) {
        auto renaming = send(client, "SetInputName", request_data("inputName", old_input, "newInputName", new_input));
        auto renamed = co_await std::move(renaming);
        if (!renamed) co_return std::unexpected(std::move(renamed.error()));
        rename_in_record(record, old_input, new_input);
        {
          auto keeping = written_down(engine, record);
          if (auto kept = co_await std::move(keeping); !kept) co_return std::unexpected(std::move(kept.error()));
        }
      }
      // The overlay is renamed after its source. If this fails, the next put no longer finds the
      // old source name in OBS, skips that rename and only catches up on the overlay's name.
      auto storing = engine::rename_overlay(engine, view->overlay.id, fresh);
      auto stored = co_await std::move(storing);
      if (!stored) co_return std::unexpected(std::move(stored.error()));
      view = std::move(*stored);
    }
  }

  // Step 4: the scene; one of the program's own follows the theme's scene name.
  const bool is_new = std::holds_alternative<core::place::New>(screen.place);
  // For the other kinds of place the scene name is taken as given, and nothing is created or
  // renamed here.
  if (is_new) {
    const auto* earlier = applied_screen(record, screen.key);
    // Only a scene listed in made_scenes may be renamed; a scene of the user's keeps its name even
    // if an earlier put used it.
    if (earlier && earlier->scene != scene && holds(record.made_scenes, earlier->scene)) {
      const std::string old_scene = earlier->scene;
      auto listing = scene_names(client);
      auto names = co_await std::move(listing);
      if (!names) co_return std::unexpected(std::move(names.error()));
      if (holds(*names, old_scene) && !holds(*names, scene)) {
        auto renaming = send(client, "SetSceneName", request_data("sceneName", old_scene, "newSceneName", scene));
        auto renamed = co_await std::move(renaming);
        if (!renamed) co_return std::unexpected(std::move(renamed.error()));
        // The screen's entry keeps the old scene name until step 12. A put that stops in between
        // is still handled: next time the old name is no longer in made_scenes, so the rename is
        // skipped and the listing below finds the new name.
        std::replace(record.made_scenes.begin(), record.made_scenes.end(), old_scene, scene);
        {
          auto keeping = written_down(engine, record);
          if (auto kept = co_await std::move(keeping); !kept) co_return std::unexpected(std::move(kept.error()));
        }
      }
    }
    // Listed again because the rename above may just have produced this very name; with the older
    // list the scene would be created a second time and OBS would refuse.
    auto listing = scene_names(client);
    auto names = co_await std::move(listing);
    if (!names) co_return std::unexpected(std::move(names.error()));
    if (!holds(*names, scene)) {
      auto creating = send(client, "CreateScene", request_data("sceneName", scene));
      auto created = co_await std::move(creating);
      if (!created) co_return std::unexpected(std::move(created.error()));
      // obs-websocket before 5.3 answers without the scene's uuid; the scene is made all the same.
      record.made_scenes.push_back(scene);
      {
        auto keeping = written_down(engine, record);
        if (auto kept = co_await std::move(keeping); !kept) co_return std::unexpected(std::move(kept.error()));
      }
    }
  }
  // Taken after step 4, so a scene created just now counts. Items added to such a scene need no
  // added_items entry, as the scene itself is on record; in a user's scene each one must be
  // listed.
  const bool ours = holds(record.made_scenes, scene);
  int hidden = 0;

  // Step 5: replacing a scene hides its old pictures and pages, never the program's own.
  if (std::holds_alternative<core::place::Replace>(screen.place)) {
    auto listing = obs::obs_list_scenes(client);
    auto list = co_await std::move(listing);
    if (!list) co_return std::unexpected(obs_failure(std::move(list.error())));
    // A scene that OBS does not list is passed over here without an error.
    const auto it = std::find_if(list->scenes.begin(), list->scenes.end(),
                                 [&](const obs::ObsScene& s) { return s.name == scene; });
    if (it != list->scenes.end()) {
      for (const auto& item : it->items) {
        if (!should_hide(item)) continue;
        auto hiding = obs::obs_set_source_visible(client, scene, item.id, false);
        auto done = co_await std::move(hiding);
        if (!done) co_return std::unexpected(obs_failure(std::move(done.error())));
        // Recorded and saved item by item: if the third of five requests fails, the first two are
        // already in the record.
        record.hidden.emplace_back(scene, item.id);
        {
          auto keeping = written_down(engine, record);
          if (auto kept = co_await std::move(keeping); !kept) co_return std::unexpected(std::move(kept.error()));
        }
        ++hidden;
      }
    }
  }

  // Step 6: the browser source that shows the overlay's page.
  const std::string input = obs::obs_object_name(view->overlay.name);
  const std::uint32_t width = obs::browser_source_side(view->overlay.width, obs::kFallbackSourceWidth);
  const std::uint32_t height = obs::browser_source_side(view->overlay.height, obs::kFallbackSourceHeight);
  // Set only when this call puts the page into the scene. Step 8 depends on it, so a later put
  // leaves alone the position and size the user may have given the item.
  bool item_added = false;
  {
    auto listing = input_names(client, kBrowserSource);
    auto browsers = co_await std::move(listing);
    if (!browsers) co_return std::unexpected(std::move(browsers.error()));
    const bool exists = holds(*browsers, input);
    // A new source sends its sound through OBS's mixer; an existing one keeps the user's choice.
    json::Value settings = obs::browser_source_settings(view->url, width, height, !exists);
    if (!exists) {
      // CreateInput makes the source and its item in the scene in one request, so the item needs
      // no separate CreateSceneItem and no added_items entry; made_inputs covers it.
      auto creating = send(client, "CreateInput",
                           request_data("sceneName", scene, "inputName", input, "inputKind", std::string(kBrowserSource),
                                        "inputSettings", std::move(settings), "sceneItemEnabled", true));
      auto created = co_await std::move(creating);
      if (!created) co_return std::unexpected(std::move(created.error()));
      // Written down at once, so a failure below still leaves it for the take-out.
      record.made_inputs.push_back(input);
      {
        auto keeping = written_down(engine, record);
        if (auto kept = co_await std::move(keeping); !kept) co_return std::unexpected(std::move(kept.error()));
      }
      item_added = true;
    } else {
      // With "overlay" true, OBS lays these settings over the present ones; false would first
      // reset the others to their defaults.
      auto setting = send(client, "SetInputSettings",
                          request_data("inputName", input, "inputSettings", std::move(settings), "overlay", true));
      auto set = co_await std::move(setting);
      if (!set) co_return std::unexpected(std::move(set.error()));
      auto finding = obs::obs_find_scene_item(client, scene, input);
      auto found = co_await std::move(finding);
      if (!found) co_return std::unexpected(obs_failure(std::move(found.error())));
      // The source can exist while showing only in other scenes, or after the user took it out of
      // this one. Then the same source gets a further item here instead of a second source being
      // made.
      if (!*found) {
        auto adding = send(client, "CreateSceneItem",
                           request_data("sceneName", scene, "sourceName", input, "sceneItemEnabled", true));
        auto added = co_await std::move(adding);
        if (!added) co_return std::unexpected(std::move(added.error()));
        if (!ours) record.added_items.emplace_back(scene, input);
        {
          auto keeping = written_down(engine, record);
          if (auto kept = co_await std::move(keeping); !kept) co_return std::unexpected(std::move(kept.error()));
        }
        item_added = true;
      }
    }
  }

  // Step 7: on top of everything in the scene.
  {
    auto listing = send(client, "GetSceneItemList", request_data("sceneName", scene));
    auto items = co_await std::move(listing);
    if (!items) co_return std::unexpected(std::move(items.error()));
    auto list = obs::array_field(*items, "sceneItems");
    if (!list) co_return std::unexpected(request_failure(std::move(list.error())));
    std::uint64_t top = 0;
    std::optional<std::pair<std::int64_t, std::uint64_t>> mine;
    for (const auto& item : **list) {
      // OBS counts scene items from 0 at the bottom, so the highest index is the top. An item
      // without a readable index fails the step, while one without a readable source name still
      // counts towards top and just cannot be the page.
      auto index = obs::unsigned_field(item, "sceneItemIndex", UINT64_MAX);
      if (!index) co_return std::unexpected(request_failure(std::move(index.error())));
      top = std::max(top, *index);
      auto source = obs::text_field(item, "sourceName");
      // If the source stands in the scene more than once, the first item listed is the one moved.
      if (!mine && source && *source == input) {
        auto id = obs::int_field(item, "sceneItemId");
        if (!id) co_return std::unexpected(request_failure(std::move(id.error())));
        mine = std::pair{*id, *index};
      }
    }
    // With items at 0, 1 and 2 and the page at 0, top is 2 and the page moves to 2. Already at 2,
    // no request is sent, and an empty list leaves mine unset.
    if (mine && mine->second != top) {
      auto moving = send(client, "SetSceneItemIndex",
                         request_data("sceneName", scene, "sceneItemId", mine->first, "sceneItemIndex", top));
      auto moved = co_await std::move(moving);
      if (!moved) co_return std::unexpected(std::move(moved.error()));
    }
  }

  // Step 8: a newly added page is fitted inside the canvas, its proportions kept.
  if (item_added) {
    auto finding = obs::obs_find_scene_item(client, scene, input);
    auto found = co_await std::move(finding);
    if (!found) co_return std::unexpected(obs_failure(std::move(found.error())));
    if (*found) {
      auto asking = send(client, "GetVideoSettings", request_data());
      auto video = co_await std::move(asking);
      if (!video) co_return std::unexpected(std::move(video.error()));
      auto base_width = obs::unsigned_field(*video, "baseWidth", UINT32_MAX);
      auto base_height = obs::unsigned_field(*video, "baseHeight", UINT32_MAX);
      if (!base_width || !base_height) {
        co_return std::unexpected(request_failure(!base_width ? base_width.error() : base_height.error()));
      }
      // Bounds the size of the canvas with inner scaling fit the page without cropping or
      // stretching: 1280x720 on a canvas of 1920x1080 is drawn 1.5 times as large.
      json::Value transform = request_data("positionX", 0.0, "positionY", 0.0, "boundsType",
                                           std::string("OBS_BOUNDS_SCALE_INNER"), "boundsWidth",
                                           static_cast<float>(*base_width), "boundsHeight",
                                           static_cast<float>(*base_height));
      auto fitting = send(client, "SetSceneItemTransform",
                          request_data("sceneName", scene, "sceneItemId", **found, "sceneItemTransform",
                                       std::move(transform)));
      auto fitted = co_await std::move(fitting);
      if (!fitted) co_return std::unexpected(std::move(fitted.error()));
    }
  }

  // Step 10: the scene under it.
  bool under_added = false;
  if (screen.under) {
    auto adding = obs::obs_ensure_in_scene(client, scene, *screen.under);
    auto added = co_await std::move(adding);
    if (!added) co_return std::unexpected(obs_failure(std::move(added.error())));
    // False means it was already in the scene. Then it is not recorded as added, and the summary
    // says so.
    under_added = *added;
    if (under_added && !ours) record.added_items.emplace_back(scene, *screen.under);
    {
      auto keeping = written_down(engine, record);
      if (auto kept = co_await std::move(keeping); !kept) co_return std::unexpected(std::move(kept.error()));
    }
  }

  // Step 11: the microphones on breaks, unless the scene under it carries them.
  bool mic_added = false;
  if (is_break_screen(screen)) {
    // Looked up in the list taken before the first screen. If the scene is not in it, below stays
    // null and only the name comparison in the loop can skip a microphone.
    const obs::ObsScene* below = nullptr;
    if (screen.under) {
      for (const auto& s : put.obs_scenes.scenes) {
        if (s.name == *screen.under) below = &s;
      }
    }
    for (const auto& mic : put.microphones) {
      // A microphone is skipped when it is the thing underneath, or a direct item of that scene,
      // because its sound already comes along from there. Scenes nested deeper are not searched.
      if (screen.under && (mic == *screen.under ||
                           (below && std::any_of(below->items.begin(), below->items.end(),
                                                 [&](const obs::ObsSceneItem& i) { return i.source == mic; })))) {
        continue;
      }
      auto adding = obs::obs_ensure_in_scene(client, scene, mic);
      auto added = co_await std::move(adding);
      if (!added) co_return std::unexpected(obs_failure(std::move(added.error())));
      if (!*added) continue;
      mic_added = true;
      // mic_items takes every microphone added here, whoever owns the scene; added_items takes it
      // only in a scene that is not the program's own.
      record.mic_items.emplace_back(scene, mic);
      if (!ours) record.added_items.emplace_back(scene, mic);
      {
        auto keeping = written_down(engine, record);
        if (auto kept = co_await std::move(keeping); !kept) co_return std::unexpected(std::move(kept.error()));
      }
    }
  }

  // Step 12: the screen's entry, and the line for the user.
  std::erase_if(record.screens, [&](const core::AppliedScreen& s) { return s.key == screen.key; });
  record.screens.push_back({screen.key, put.theme_scene.name, scene, view->overlay.id, screen.role});
  {
    auto keeping = written_down(engine, record);
    if (auto kept = co_await std::move(keeping); !kept) co_return std::unexpected(std::move(kept.error()));
  }

  // A new place whose scene was already there and is not in made_scenes reads "On top of". A full
  // line looks like: In the scene "Break", with "Cam" under it (already there), with your mic, 2
  // old sources hidden.
  std::string summary = (is_new && ours ? "In the scene " : "On top of ") + in_quotes(scene);
  if (screen.under) {
    summary += ", with " + in_quotes(*screen.under) + " under it";
    if (!under_added) summary += " (already there)";
  }
  if (mic_added) summary += ", with your mic";
  if (hidden > 0) summary += ", " + std::to_string(hidden) + " old source" + (hidden == 1 ? "" : "s") + " hidden";
  summary += ".";
  co_return summary;
}

}  // namespace corvalith::show
