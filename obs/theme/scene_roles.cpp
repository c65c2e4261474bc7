/*
 * Guesses which of the streamer's own scenes serves for playing and which for talking, and builds
 * a first theme plan from that. Scenes are judged by words in their names and by the kinds of
 * their items. Ties go to the scene listed first, so the order of the list matters. The name of
 * the OBS scene that a planned screen ends up in is also worked out here.
 */
#include "obs/theme/scene_roles.hpp"

#include <algorithm>
#include <array>

#include "base/overload.hpp"
#include "base/text/unicode.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::obs {

namespace {

constexpr std::array<std::string_view, 8> kCaptureKinds{"game_capture",
                                                        "window_capture",
                                                        "screen_capture",
                                                        "monitor_capture",
                                                        "display_capture",
                                                        "xcomposite_input",
                                                        "pipewire-screen-capture-source",
                                                        "pipewire-window-capture-source"};
constexpr std::array<std::string_view, 6> kCameraKinds{"v4l2_input",       "dshow_input",         "macos-avcapture",
                                                       "av_capture_input", "av_capture_input_v2", "macos-avcapture-fast"};

// Matches parts of words, so "display" counts as "play". The words must be given in lower case, as
// only the name has been lowered.
bool contains_any(const std::string& lower, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return lower.find(w) != std::string::npos; });
}

// Items without a kind don't count. With `enabled_only`, hidden items are passed over too.
bool has_item(const ObsScene& scene, bool (*kind_test)(std::string_view), bool enabled_only) {
  return std::any_of(scene.items.begin(), scene.items.end(), [&](const ObsSceneItem& i) {
    return i.kind && kind_test(*i.kind) && (!enabled_only || i.enabled);
  });
}

bool is_recording_name(std::string_view name) { return base::to_lower(name).find("record") != std::string::npos; }

}  // namespace

bool is_capture_source_kind(std::string_view kind) {
  return std::find(kCaptureKinds.begin(), kCaptureKinds.end(), kind) != kCaptureKinds.end();
}

bool is_camera_source_kind(std::string_view kind) {
  return std::find(kCameraKinds.begin(), kCameraKinds.end(), kind) != kCameraKinds.end();
}

// Works as a step-by-step search: it moves the caller's span past the item it returns, so calling
// again with the same span gives the next camera, and null once there are none. The pointer refers
// to the scene's own items.
const ObsSceneItem* camera_inputs(std::span<const ObsSceneItem>& items) {
  while (!items.empty()) {
    const auto* item = &items.front();
    items = items.subspan(1);
    if (item->kind && is_camera_source_kind(*item->kind)) return item;
  }
  return nullptr;
}

bool is_break_scene_name(std::string_view name) {
  return contains_any(base::to_lower(name),
                      {"start", "brb", "be right", "ending", "end screen", "offline", "intermission", "pause", "outro"});
}

std::uint32_t live_scene_score(const ObsSceneList& list, const ObsScene& scene) {
  // Zero rules a scene out, since default_theme_plan takes only scores above 0. This comes first
  // so that a break scene with a capture in it can't win on points.
  if (is_break_scene_name(scene.name) || is_recording_name(scene.name)) return 0;
  std::uint32_t score = 0;
  if (contains_any(base::to_lower(scene.name), {"game", "main", "live", "play", "stream"})) score += 4;
  if (has_item(scene, is_capture_source_kind, false)) score += 3;
  if (has_item(scene, is_camera_source_kind, false)) score += 2;
  // A visible capture earns this on top of the 3 above. A current scene "Gameplay" with a visible
  // game capture and a camera gets 4 + 3 + 2 + 1 + 1 = 11.
  if (has_item(scene, is_capture_source_kind, true)) score += 1;
  if (list.current == scene.name) score += 1;
  return score;
}

core::ThemePlan default_theme_plan(std::string prefix, const std::vector<std::string>& screen_keys,
                                   const ObsSceneList& list, const std::vector<std::string>& old_sources,
                                   const std::vector<std::string>& left_out) {
  std::vector<const ObsScene*> own;
  for (const auto& s : list.scenes) {
    // Scenes that carry the theme's prefix are passed over, so the plan builds on the streamer's
    // other scenes.
    if (s.name.starts_with(prefix)) continue;
    if (std::find(left_out.begin(), left_out.end(), s.name) != left_out.end()) continue;
    own.push_back(&s);
  }

  std::optional<std::string> live;
  std::uint32_t best = 0;
  for (const auto* s : own) {
    const auto score = live_scene_score(list, *s);
    // Strictly greater, so of two equal scores the earlier scene stays, and a score of 0 is never
    // chosen.
    if (score > best) {
      best = score;
      live = s->name;
    }
  }
  // No scene scored, so the first one that isn't for a break or a recording has to do. If there is
  // none either, `live` stays empty and the in_game screen gets nothing under it.
  if (!live) {
    for (const auto* s : own) {
      if (!is_break_scene_name(s->name) && !is_recording_name(s->name)) {
        live = s->name;
        break;
      }
    }
  }

  std::optional<std::string> chat;
  for (const auto* s : own) {
    // The live scene is left out so that one scene doesn't serve both screens. With `live` empty
    // the comparison is true for every name.
    if (contains_any(base::to_lower(s->name), {"chat", "talk", "just"}) && s->name != live) {
      chat = s->name;
      break;
    }
  }
  // No name fits, so look for a scene with a camera and no capture, the usual make-up of a talking
  // scene. Hidden items count as well.
  if (!chat) {
    for (const auto* s : own) {
      if (has_item(*s, is_camera_source_kind, false) && !has_item(*s, is_capture_source_kind, false) &&
          !is_break_scene_name(s->name) && s->name != live) {
        chat = s->name;
        break;
      }
    }
  }
  if (!chat) {
    for (const auto* s : own) {
      std::span<const ObsSceneItem> items(s->items);
      if (const auto* camera = camera_inputs(items)) {
        chat = camera->source;
        break;
      }
    }
  }

  core::ThemePlan plan;
  plan.prefix = std::move(prefix);
  for (const auto& key : screen_keys) {
    // Every screen starts as a new scene with no role and nothing under it; keys not named below
    // stay that way.
    core::ScreenPlan screen{key, core::place::New{}, std::nullopt, std::nullopt};
    if (key == "starting_soon") screen.role = core::ScreenRole::Starting;
    if (key == "in_game") {
      screen.role = core::ScreenRole::Live;
      screen.under = live;
    }
    if (key == "just_chatting") screen.under = chat;
    if (key == "brb") screen.role = core::ScreenRole::Brb;
    if (key == "ending") screen.role = core::ScreenRole::Ending;
    plan.screens.push_back(std::move(screen));
  }
  // Starting values for the plan; the old sources are passed on as given, without a check that
  // they are in `list`.
  plan.hide_old = old_sources;
  plan.switch_to_starting = true;
  plan.alert_style = true;
  plan.mic_on_breaks = false;
  return plan;
}

std::optional<std::string> screen_scene_name(std::string_view prefix, std::string_view screen_name,
                                             const core::Place& place) {
  return std::visit(base::Overload{
                        [&](const core::place::New&) -> std::optional<std::string> {
                          // Only the screen's name is trimmed; the prefix keeps its spaces, so "My
                          // " and " Ending " give "My Ending".
                          return std::string(prefix) + std::string(base::trim(screen_name));
                        },
                        [](const core::place::OnTop& p) -> std::optional<std::string> { return p.scene; },
                        [](const core::place::Replace& p) -> std::optional<std::string> { return p.scene; },
                        [](const core::place::Skip&) -> std::optional<std::string> { return std::nullopt; },
                    },
                    static_cast<const core::Place::variant&>(place));
}

}  // namespace corvalith::obs
