/*
 * Checks the view as the page gets it, by building it from one fixed theme and comparing the JSON
 * text. Value objects write their members in alphabetical order, so the expected texts start with
 * "at" or "found" and don't follow the field lists.
 */
#include "core/design/obs_theme_view.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {
namespace {

// The second screen's scene is in lower case on purpose: it differs from the listed "Neon Extra"
// by case alone and must count as not found.
const ObsTheme kTheme{.design_id = "d1",
                      .design_name = "Neon",
                      .at = 7,
                      .screens = {{"start", "Starting", "Neon Starting", "ov1", ScreenRole::Starting},
                                  {"extra", "Extra", "neon extra", "ov2", std::nullopt}}};

TEST(ObsThemeView, FoundComparesSceneNamesExactlyAndIsNullWithoutAList) {
  const std::vector<std::string> scenes = {"Neon Starting", "Neon Extra"};
  EXPECT_EQ(json::value_to_text(obs_theme_view_to_json(build_obs_theme_view(kTheme, scenes))),
            R"({"at":7,"design_id":"d1","design_name":"Neon","screens":[)"
            R"({"found":true,"key":"start","name":"Starting","role":"starting","scene":"Neon Starting"},)"
            R"({"found":false,"key":"extra","name":"Extra","role":null,"scene":"neon extra"}]})");
  const ObsThemeView unlisted = build_obs_theme_view(kTheme, std::nullopt);
  EXPECT_FALSE(unlisted.screens[0].found);
  // An unknown result is still present as a null member; at("found") relies on that.
  EXPECT_TRUE(obs_theme_view_to_json(unlisted).at("screens")[0].at("found").is_null());
  EXPECT_TRUE(obs_theme_view_to_json(std::nullopt).is_null());
}

// Covers each of the three status words once. The first result leaves applied unset, which must
// come out as null and not vanish; the second has no steps but keeps a theme.
TEST(ObsThemeView, AResultListsItsStepsAndWhatIsLeft) {
  const ObsThemeResult removed{.steps = {{"screen.start", "Starting", ThemeStepStatus::Done, "Taken out"},
                                         {"switch", "Switch scene", ThemeStepStatus::Skipped, "Not live"},
                                         {"alerts", "Alert style", ThemeStepStatus::Failed, "OBS said no"}}};
  EXPECT_EQ(json::value_to_text(obs_theme_result_to_json(removed)),
            R"({"applied":null,"steps":[{"detail":"Taken out","id":"screen.start","label":"Starting","status":"done"},)"
            R"({"detail":"Not live","id":"switch","label":"Switch scene","status":"skipped"},)"
            R"({"detail":"OBS said no","id":"alerts","label":"Alert style","status":"failed"}]})");
  const ObsThemeResult kept{.steps = {}, .applied = build_obs_theme_view(kTheme, std::nullopt)};
  EXPECT_EQ(obs_theme_result_to_json(kept).at("applied").at("design_id"), json::Value("d1"));
}

}  // namespace
}  // namespace corvalith::core
