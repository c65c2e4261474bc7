/*
 * Pins the derived prefix, the exact texts of the plan check and the merge of earlier choices into
 * a proposal. The first two run through tables of cases, each printing a label when it fails. The
 * merge test uses one stored theme whose plan and list of put-in screens differ, so that each way
 * a proposed entry can be settled comes up once.
 */
#include "obs/theme/theme_plan_checks.hpp"

#include <gtest/gtest.h>

namespace corvalith::obs {
namespace {

TEST(ThemePlanChecks, ThePrefixComesFromTheNameWithoutItsCopyMarks) {
  struct Case {
    std::string_view name;
    std::string want;
  };
  // The last name has 50 letters. The cut keeps the alphabet and then a to k, 26 + 11 = 37, and
  // the separator brings the prefix to 40.
  const Case cases[] = {
      {"Neon", "Neon \u00b7 "},
      {"  Neon (mine) ", "Neon \u00b7 "},
      {"Neon copy", "Neon \u00b7 "},
      {"Neon copy (mine)", "Neon copy \u00b7 "},  // one suffix at most
      {std::string_view("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwx"), "abcdefghijklmnopqrstuvwxyzabcdefghijk \u00b7 "},
  };
  for (const auto& c : cases) EXPECT_EQ(theme_default_prefix(c.name), c.want) << c.name;
}

TEST(ThemePlanChecks, TheFirstProblemIsTheAnswer) {
  const std::vector<core::Scene> screens = {{"brb", "BRB", 0, 0, {}, {}}, {"live", "Live", 0, 0, {}, {}}};
  const std::vector<std::string> scenes = {"Game"}, sources = {"Cam"};
  // The prefix "P " means that a new "live" screen would go into "P Live", while the OnTop and
  // Replace cases use "Game" as it stands.
  const auto plan_with = [](std::vector<core::ScreenPlan> s) { return core::ThemePlan{"P ", std::move(s)}; };
  struct Case {
    core::ThemePlan plan;
    std::optional<std::string> want;
  };
  // The paths count from 0 and name the later entry of a clashing pair. The last plan fits
  // although "Game" lies under one screen and is replaced by the other: only a screen's own scene
  // is barred from its `under`.
  const Case cases[] = {
      {plan_with({{"brb", core::place::New{}, std::string("Cam"), core::ScreenRole::Brb},
                  {"live", core::place::OnTop{"Game"}, std::string("Game P"), std::nullopt}}),
       "screens.1.under: OBS has no scene or source called \"Game P\"."},
      {plan_with({{"brb", core::place::Skip{}, std::nullopt, core::ScreenRole::Brb}}),
       "screens.0: a screen left out can't have a job or anything under it."},
      {plan_with({{"brb", core::place::Skip{}, std::nullopt, std::nullopt}, {"brb", core::place::New{}, {}, {}}}),
       "screens.1.key: \"brb\" is listed twice."},
      {plan_with({{"brb", core::place::OnTop{"Game"}, {}, {}}, {"live", core::place::Replace{"Game"}, {}, {}}}),
       "screens.1.place: two screens can't go in \"Game\"."},
      {plan_with({{"live", core::place::OnTop{"Game"}, std::string("Game"), {}}}),
       "screens.0.under: a scene can't go under itself."},
      {core::ThemePlan{"line\nbreak", {}}, "prefix: up to 40 letters, on one line."},
      {plan_with({{"brb", core::place::New{}, std::string("Game"), core::ScreenRole::Brb},
                  {"live", core::place::Replace{"Game"}, std::string("Cam"), core::ScreenRole::Live}}),
       std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_theme_plan(c.plan, screens, scenes, sources), c.want) << c.want.value_or("fits");
  }
}

TEST(ThemePlanChecks, TheEarlierPutsChoicesCarryOver) {
  core::ObsTheme stored;
  stored.design_name = "Neon";
  // "live" is recorded as put in but is missing from the earlier plan below, and "ending" appears
  // in neither.
  stored.screens = {{"live", "Live", "Game", "o1", core::ScreenRole::Live}};
  core::ThemePlan earlier{"Mine ", {{"brb", core::place::OnTop{"Chat"}, std::nullopt, core::ScreenRole::Brb}}};
  earlier.mic_on_breaks = true;
  stored.plan = earlier;
  const core::ThemePlan proposal{
      "Neon \u00b7 ",
      {{"brb", core::place::New{}, {}, core::ScreenRole::Brb}, {"live", core::place::New{}, {}, core::ScreenRole::Live},
       {"ending", core::place::New{}, {}, core::ScreenRole::Ending}}};
  const auto carried = carry_over_theme_plan(stored, proposal);
  EXPECT_EQ(carried.prefix, "Mine ");  // typed by the user, so it stays
  EXPECT_TRUE(carried.mic_on_breaks);
  ASSERT_EQ(carried.screens.size(), 3u);
  // The earlier OnTop "Chat" wins over the New that the proposal has for the same key.
  EXPECT_EQ(carried.screens[0], earlier.screens[0]);
  EXPECT_EQ(carried.screens[1], proposal.screens[1]);  // put in before, not planned: as proposed
  EXPECT_TRUE(std::holds_alternative<core::place::Skip>(carried.screens[2].place));
  // The proposed Ending role has to go along with the place, since check_theme_plan refuses a
  // left-out screen that has a job.
  EXPECT_EQ(carried.screens[2].role, std::nullopt);

  // The stored prefix now equals the default for the stored design name, so it no longer counts as
  // typed and the proposal's prefix is kept.
  stored.plan->prefix = theme_default_prefix("Neon");
  EXPECT_EQ(carry_over_theme_plan(stored, proposal).prefix, "Neon \u00b7 ");
}

}  // namespace
}  // namespace corvalith::obs
