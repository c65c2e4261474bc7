// The rules around a theme plan before it goes into OBS: the scene prefix a
// theme's name gives, the check that a plan fits the theme and what OBS has
// (the first problem, as the text the user reads), and carrying a user's
// earlier choices over into a newly proposed plan.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/design/obs/obs_theme.hpp"
#include "core/design/obs/theme_plan.hpp"
#include "core/design/scene.hpp"

namespace corvalith::obs {

inline constexpr std::size_t kMaxThemePrefix = 40;
inline constexpr std::size_t kMaxThemeSceneName = 100;

// The name without " (mine)" or " copy", at most 37 characters, then " · ".
[[nodiscard]] std::string theme_default_prefix(std::string_view design_name);

// None when the plan fits: every key names a screen once, scene names are
// 1 to 100 characters and used once, OnTop and Replace name a scene OBS has,
// `under` names an OBS scene or source other than the screen's own scene,
// and each role is given once.
[[nodiscard]] std::optional<std::string> check_theme_plan(const core::ThemePlan& plan,
                                                          const std::vector<core::Scene>& screens,
                                                          const std::vector<std::string>& obs_scenes,
                                                          const std::vector<std::string>& obs_sources);

// The proposal with the earlier put's choices: its screens' entries, its
// switches, and its prefix when the user had typed one of their own; a
// screen the earlier put neither planned nor put in is left out.
[[nodiscard]] core::ThemePlan carry_over_theme_plan(const core::ObsTheme& stored, core::ThemePlan proposal);

}  // namespace corvalith::obs
