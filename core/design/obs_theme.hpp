// The record of a theme put into the external OBS (settings document
// "obs_theme"): what the theme made, added, hid and set there and what was
// there before, so that taking the theme out undoes exactly that.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/declare.hpp"
#include "core/design/theme_plan.hpp"

namespace corvalith::core {

// One theme screen as it went into OBS.
struct AppliedScreen {
  std::string key;
  std::string name;
  std::string scene;  // the OBS scene that shows it
  std::string overlay_id;
  std::optional<ScreenRole> role;
  bool operator==(const AppliedScreen&) const = default;
};
CORVALITH_JSON_RECORD(AppliedScreen);

// The scene that holds each show role, by name.
struct RoleScenes {
  std::optional<std::string> starting;
  std::optional<std::string> live;
  std::optional<std::string> brb;
  std::optional<std::string> ending;
  bool operator==(const RoleScenes&) const = default;
};
CORVALITH_JSON_RECORD(RoleScenes);

using ScenePair = std::pair<std::string, std::string>;     // scene name, source name
using HiddenItem = std::pair<std::string, std::int64_t>;  // scene name, scene item id

struct ObsTheme {
  std::string design_id;
  std::string design_name;
  std::int64_t at = 0;  // Unix ms when the theme went in
  std::vector<AppliedScreen> screens;
  std::vector<std::string> made_scenes;
  std::vector<std::string> made_inputs;
  std::vector<ScenePair> added_items;
  std::vector<HiddenItem> hidden;
  RoleScenes roles_before;
  RoleScenes roles_set;
  bool alert_changed = false;
  std::optional<std::string> alert_before;
  std::optional<std::string> scene_before;  // what OBS showed before
  std::vector<ScenePair> mic_items;
  std::optional<ThemePlan> plan;
  bool operator==(const ObsTheme&) const = default;
};
CORVALITH_JSON_RECORD(ObsTheme);

// The record a put works on: the stored one as it is, else a fresh one for
// this design that remembers the show's role scenes and OBS's program scene
// from before, so a take-out can put them back.
[[nodiscard]] ObsTheme obs_theme_record_start(std::optional<ObsTheme> stored, std::string design_id,
                                              std::string design_name, std::int64_t now_ms, RoleScenes roles_before,
                                              std::optional<std::string> scene_before);

}  // namespace corvalith::core
