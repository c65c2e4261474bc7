// What the page sees of a theme put into OBS: the applied-theme record with,
// per screen, whether OBS still has its scene (unknown when OBS's scenes
// couldn't be listed), and the answer of putting a theme in or taking it out:
// the steps taken in order and the record that is left.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/json/declare.hpp"
#include "base/json/value_fwd.hpp"
#include "core/design/obs_theme.hpp"

namespace corvalith::core {

struct ObsThemeViewScreen {
  std::string key;
  std::string name;
  std::string scene;
  std::optional<ScreenRole> role;
  std::optional<bool> found;  // none: OBS's scenes weren't looked at
  bool operator==(const ObsThemeViewScreen&) const = default;
};
CORVALITH_JSON_RECORD(ObsThemeViewScreen);

struct ObsThemeView {
  std::string design_id;
  std::string design_name;
  std::int64_t at = 0;
  std::vector<ObsThemeViewScreen> screens;
  bool operator==(const ObsThemeView&) const = default;
};
CORVALITH_JSON_RECORD(ObsThemeView);

// "found" compares each screen's scene with OBS's scene names exactly (case
// too); without a list every "found" is none.
[[nodiscard]] ObsThemeView build_obs_theme_view(const ObsTheme& theme,
                                                std::optional<std::span<const std::string>> obs_scenes);

enum class ThemeStepStatus : std::uint8_t { Done, Skipped, Failed };
CORVALITH_JSON_ENUM(ThemeStepStatus);

// One step of putting a theme in or taking it out; a failed step doesn't stop
// the ones after it.
struct ThemeStep {
  std::string id;
  std::string label;
  ThemeStepStatus status = ThemeStepStatus::Done;
  std::string detail;
  bool operator==(const ThemeStep&) const = default;
};
CORVALITH_JSON_RECORD(ThemeStep);

struct ObsThemeResult {
  std::vector<ThemeStep> steps;
  std::optional<ObsThemeView> applied;  // none: no theme is in OBS now
  bool operator==(const ObsThemeResult&) const = default;
};
CORVALITH_JSON_RECORD(ObsThemeResult);

// Null for no applied theme.
[[nodiscard]] json::Value obs_theme_view_to_json(const std::optional<ObsThemeView>& view);
[[nodiscard]] json::Value obs_theme_result_to_json(const ObsThemeResult& result);

}  // namespace corvalith::core
