/*
 * Pins the JSON contract of the theme plan from both sides: which texts are read and into what,
 * how values are written back, and the exact wording and position of refusals. The cases go from
 * the whole plan to one screen, then to its place. Each record is tried as an object and as an
 * array that gives the members by position.
 */
#include "core/design/theme_plan.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::core {
namespace {

// Gives "read" on success, so a text that is accepted by mistake shows up as a plain mismatch with
// the expected message.
std::string refusal_of_plan(std::string_view text) {
  auto plan = json::from_text<ThemePlan>(text);
  return plan ? "read" : json::to_text(plan.error());
}

// Prefix and screens are the two members a plan must have.
TEST(ThemePlan, AShortPlanTakesItsDefaultsAndIsWrittenWhole) {
  // The array follows the order of the form, not of the object text: prefix first, then screens,
  // with the trailing members left to their defaults.
  for (std::string_view text : {R"({"screens":[],"prefix":"Neon"})", R"(["Neon",[]])"}) {
    auto plan = json::from_text<ThemePlan>(text);
    ASSERT_TRUE(plan) << text;
    EXPECT_EQ(*plan, (ThemePlan{.prefix = "Neon"})) << text;
    // The comparison above would follow a changed default in the struct, so the three switches are
    // checked by value too.
    EXPECT_TRUE(plan->switch_to_starting && plan->alert_style && !plan->mic_on_breaks);
  }
  // Defaults are written out, and in the order of the form.
  EXPECT_EQ(json::to_text(ThemePlan{.prefix = "Neon"}),
            R"({"prefix":"Neon","screens":[],"switch_to_starting":true,"hide_old":[],"alert_style":true,)"
            R"("mic_on_breaks":false})");
  // As a JSON value (the preview's answer) the members are in key order.
  EXPECT_EQ(json::value_to_text(json::to_value(ThemePlan{.prefix = "Neon", .hide_old = {"SE widget"}})),
            R"({"alert_style":true,"hide_old":["SE widget"],"mic_on_breaks":false,"prefix":"Neon","screens":[],)"
            R"("switch_to_starting":true})");
}

TEST(ThemePlan, AScreenIsWrittenWithEveryMember) {
  auto screen = json::from_text<ScreenPlan>(R"({"key":"start","place":{"kind":"new"}})");
  ASSERT_TRUE(screen);
  EXPECT_EQ(*screen, (ScreenPlan{.key = "start", .place = place::New{}}));
  // An empty optional is written as null, not dropped.
  EXPECT_EQ(json::to_text(*screen), R"({"key":"start","place":{"kind":"new"},"under":null,"role":null})");
  const ScreenPlan filled{.key = "brb", .place = place::Replace{"Break"}, .under = "Camera", .role = ScreenRole::Brb};
  EXPECT_EQ(json::to_text(filled),
            R"({"key":"brb","place":{"kind":"replace","scene":"Break"},"under":"Camera","role":"brb"})");
  EXPECT_EQ(json::from_text<ScreenPlan>(json::to_text(filled)).value(), filled);
  // A place nested in a positional screen is positional as well, with its kind as the first
  // element.
  EXPECT_EQ(json::from_text<ScreenPlan>(R"(["brb",["replace","Break"],"Camera","brb"])").value(), filled);
}

// The tag may come after the members it decides on, so the reader can't count on seeing it first.
TEST(ThemePlan, PlacesReadByTheirKindWhereverItStands) {
  struct Case {
    std::string_view text;
    Place want;
  };
  // Skip tolerates a stray scene in the object form.
  const Case cases[] = {
      {R"({"scene":"Game","kind":"on_top"})", place::OnTop{"Game"}},
      {R"({"kind":"skip","scene":"Game"})", place::Skip{}},
      {R"(["on_top","Game"])", place::OnTop{"Game"}},
      {R"(["new"])", place::New{}},
  };
  for (const auto& c : cases) {
    auto p = json::from_text<Place>(c.text);
    ASSERT_TRUE(p) << c.text << ": " << json::to_text(p.error());
    EXPECT_EQ(*p, c.want) << c.text;
  }
}

TEST(ThemePlan, RefusalsNameWhatIsWrong) {
  struct Case {
    std::string_view text;
    std::string_view want;
  };
  // A wrong kind is reported at the tag itself, as with "Skip" at column 58. A fault in the
  // members is reported one column past the end of the place: the "replace" object closes at
  // column 62 and the message says 63. Lengths of positional places leave out the kind, so
  // ["on_top"] has length 0, and ["new","x"] is refused although the object form of New ignores
  // extra members.
  const Case cases[] = {
      {R"({"prefix":"N","screens":[],"extra":null})",
       "unknown field `extra`, expected one of `prefix`, `screens`, `switch_to_starting`, `hide_old`, "
       "`alert_style`, `mic_on_breaks` at line 1 column 34"},
      {R"(["N"])", "invalid length 1, expected struct ThemePlan with 6 elements at line 1 column 5"},
      {R"({"prefix":"N","screens":[{"key":"a","place":{"kind":"replace"}}]})",
       "missing field `scene` at line 1 column 63"},
      {R"({"prefix":"N","screens":[{"key":"a","place":{"kind":"on_top","scene":"G","under":"x"}}]})",
       "unknown field `under`, expected `scene` at line 1 column 86"},
      {R"({"prefix":"N","screens":[{"key":"a","place":{"kind":"Skip"}}]})",
       "unknown variant `Skip`, expected one of `new`, `on_top`, `replace`, `skip` at line 1 column 58"},
      {R"({"prefix":"N","screens":[{"key":"a","place":{"kind":"new"},"role":"Live"}]})",
       "unknown variant `Live`, expected one of `starting`, `live`, `brb`, `ending` at line 1 column 72"},
      {R"({"prefix":"N","screens":[{"key":"a","place":"new"}]})",
       "invalid type: string \"new\", expected internally tagged enum Place at line 1 column 49"},
      {R"({"prefix":"N","screens":[{"key":"a","place":["on_top"]}]})",
       "invalid length 0, expected struct variant Place::OnTop with 1 element at line 1 column 55"},
      {R"({"prefix":"N","screens":[{"key":"a","place":["new","x"]}]})",
       "invalid length 1, expected 0 elements in sequence at line 1 column 56"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal_of_plan(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace corvalith::core
