/*
 * Derives a scene prefix from a design's name, checks a plan against the theme's screens and the
 * names OBS has, and merges earlier choices into a new proposal. The check walks the screens in
 * order and returns at the first problem, with the entry's index in the text. The merge uses the
 * same default prefix to tell a typed prefix from a derived one.
 */
#include "obs/theme/theme_plan_checks.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "obs/theme/scene_roles.hpp"

namespace corvalith::obs {

namespace {

// 37 characters plus the three of " · " make 40, exactly kMaxThemePrefix, so a derived prefix
// passes the length check.
constexpr std::size_t kPrefixNameChars = 37;

bool holds(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::string theme_default_prefix(std::string_view design_name) {
  std::string_view name = base::trim(design_name);
  // The name is trimmed before this, or trailing spaces would hide the suffix. One suffix goes at
  // most: "Neon copy (mine)" becomes "Neon copy".
  if (name.ends_with(" (mine)")) {
    name.remove_suffix(7);
  } else if (name.ends_with(" copy")) {
    name.remove_suffix(5);
  }
  return std::string(base::trim(base::take_chars(name, kPrefixNameChars))) + " \u00b7 ";
}

std::optional<std::string> check_theme_plan(const core::ThemePlan& plan, const std::vector<core::Scene>& screens,
                                            const std::vector<std::string>& obs_scenes,
                                            const std::vector<std::string>& obs_sources) {
  // Counts characters, not bytes: the "·" of a derived prefix is two bytes in UTF-8 but one
  // character here.
  if (base::count_chars(plan.prefix) > kMaxThemePrefix || base::has_control(plan.prefix)) {
    return fmt::format("prefix: up to {} letters, on one line.", kMaxThemePrefix);
  }
  std::vector<std::string> keys, scenes;
  std::vector<core::ScreenRole> roles;
  for (std::size_t i = 0; i < plan.screens.size(); ++i) {
    const auto& entry = plan.screens[i];
    const std::string path = fmt::format("screens.{}", i);
    const auto screen =
        std::find_if(screens.begin(), screens.end(), [&](const core::Scene& s) { return s.key == entry.key; });
    if (screen == screens.end()) return fmt::format("{}.key: this theme has no screen \"{}\".", path, entry.key);
    if (holds(keys, entry.key)) return fmt::format("{}.key: \"{}\" is listed twice.", path, entry.key);
    // Noted before a left-out screen moves on to the next entry, so a key that is skipped once and
    // planned later still counts as listed twice.
    keys.push_back(entry.key);
    const auto scene = screen_scene_name(plan.prefix, screen->name, entry.place);
    if (!scene) {
      if (entry.role || entry.under) return path + ": a screen left out can't have a job or anything under it.";
      continue;
    }
    // For a new scene this is prefix and screen name together: a prefix of 40 characters leaves 60
    // for the name.
    if (base::trim(*scene).empty() || base::count_chars(*scene) > kMaxThemeSceneName) {
      return path + ": the scene name must be 1 to 100 letters.";
    }
    if (!std::holds_alternative<core::place::New>(entry.place) && !holds(obs_scenes, *scene)) {
      return fmt::format("{}.place: OBS has no scene called \"{}\".", path, *scene);
    }
    if (holds(scenes, *scene)) return fmt::format("{}.place: two screens can't go in \"{}\".", path, *scene);
    scenes.push_back(*scene);
    if (entry.under) {
      // Comes before the lookup so that a new scene named under itself gets this message and not
      // the one about a name OBS doesn't have.
      if (*entry.under == *scene) return path + ".under: a scene can't go under itself.";
      if (!holds(obs_scenes, *entry.under) && !holds(obs_sources, *entry.under)) {
        return fmt::format("{}.under: OBS has no scene or source called \"{}\".", path, *entry.under);
      }
    }
    if (entry.role) {
      if (std::find(roles.begin(), roles.end(), *entry.role) != roles.end()) {
        return path + ".role: only one screen can be used for each job.";
      }
      roles.push_back(*entry.role);
    }
  }
  return std::nullopt;
}

core::ThemePlan carry_over_theme_plan(const core::ObsTheme& stored, core::ThemePlan proposal) {
  for (auto& entry : proposal.screens) {
    if (stored.plan) {
      const auto& earlier = stored.plan->screens;
      const auto same = std::find_if(earlier.begin(), earlier.end(),
                                     [&](const core::ScreenPlan& e) { return e.key == entry.key; });
      if (same != earlier.end()) {
        // The earlier entry replaces the proposed one whole: place, role and what lies under it.
        entry = *same;
        continue;
      }
    }
    // Reached when no earlier plan lists the screen. One that was put in keeps its proposed entry;
    // any other is left out, with no role or `under`, as check_theme_plan requires.
    const bool put_in = std::any_of(stored.screens.begin(), stored.screens.end(),
                                    [&](const core::AppliedScreen& s) { return s.key == entry.key; });
    if (!put_in) entry = core::ScreenPlan{entry.key, core::place::Skip{}, std::nullopt, std::nullopt};
  }
  if (stored.plan) {
    // A prefix equal to the default for the stored design name counts as derived, so the
    // proposal's own stays.
    if (stored.plan->prefix != theme_default_prefix(stored.design_name)) proposal.prefix = stored.plan->prefix;
    proposal.alert_style = stored.plan->alert_style;
    proposal.switch_to_starting = stored.plan->switch_to_starting;
    proposal.hide_old = stored.plan->hide_old;
    proposal.mic_on_breaks = stored.plan->mic_on_breaks;
  }
  return proposal;
}

}  // namespace corvalith::obs
