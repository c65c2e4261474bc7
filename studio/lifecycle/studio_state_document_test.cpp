#include "studio/lifecycle/studio_state_document.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "studio/edits/program_scenes.hpp"
#include "studio/edits/scene_list_edits.hpp"
#include "studio/lifecycle/scene_edit_interpreter.hpp"
#include "studio/testing/stage_testing.hpp"
#include "studio/transitions/transition_rules.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;
using testing::stage_of;

// Two main scenes (one with two items) and one scene of the vertical canvas.
constexpr std::string_view kCollection = R"j({"sources":[
  {"id":"color_source_v3","name":"C"},
  {"id":"scene","name":"Intro","settings":{"items":[{"id":1,"name":"C"},{"id":2,"name":"C"}]}},
  {"id":"scene","name":"Live","settings":{"items":[]}},
  {"id":"scene","name":"Tall","settings":{"items":[{"id":1,"name":"C"}]}}],
  "current_program_scene":"Intro","current_scene":"Intro",
  "transitions":[{"id":"fade_transition","name":"Fade","duration":450}],"current_transition":"Fade",
  "corvalith":{"vertical":{"on":false,"current_scene":"Tall","scene_order":[{"name":"Tall"}]}}})j";

json::Value state_of(Stage& stage) {
  auto answer = apply_studio_edit(stage, command::ScenesState{});
  EXPECT_TRUE(answer) << answer.error();
  return answer ? *answer : json::Value();
}

TEST(StudioStateDocument, ScenesTransitionsAndTheAbsentParts) {
  auto stage = stage_of(kCollection);
  auto state = state_of(*stage);
  EXPECT_EQ(state["scenes"], parse(R"j([
    {"name":"Intro","items":2,"current":true,"preview":false,"transition":null},
    {"name":"Live","items":0,"current":false,"preview":false,"transition":null}])j"));
  EXPECT_EQ(state["current"], "Intro");
  EXPECT_EQ(state["transition"], parse(R"j({"kind":"fade_transition","ms":450})j"));
  ASSERT_EQ(state["named_transitions"].size(), 1U);
  EXPECT_EQ(state["named_transitions"][0]["default"], true);
  // Studio Mode off, the vertical canvas off, no top layer.
  EXPECT_EQ(state["preview"], nullptr);
  EXPECT_EQ(state["vertical"], nullptr);
  EXPECT_EQ(state["top_layer"], nullptr);
  EXPECT_EQ(state["tbar"], parse(R"j({"active":false,"at":0})j"));
  EXPECT_EQ(state["black"], false);
  EXPECT_EQ(state["transition_matrix"], json::Value::array());
}

TEST(StudioStateDocument, FollowsTheEditsOfTheStage) {
  auto stage = stage_of(kCollection);
  ASSERT_TRUE(switch_program_scene(*stage, "Live"));
  set_studio_mode(*stage, true);
  ASSERT_TRUE(set_preview_scene(*stage, "Intro"));
  ASSERT_TRUE(set_top_layer(*stage, "Intro"));
  ASSERT_TRUE(set_scene_transition(*stage, "Intro", TransitionInfo{"cut_transition", 0}));
  ASSERT_TRUE(set_transition_rule(*stage, std::nullopt, "Live", "Fade"));
  auto state = state_of(*stage);
  EXPECT_EQ(state["current"], "Live");
  EXPECT_EQ(state["preview"], "Intro");
  EXPECT_EQ(state["top_layer"], "Intro");
  EXPECT_EQ(state["scenes"][0]["preview"], true);
  EXPECT_EQ(state["scenes"][1]["current"], true);
  EXPECT_EQ(state["scenes"][0]["transition"], parse(R"j({"kind":"cut_transition","ms":0})j"));
  // The matrix's rule into a scene is that scene's transition.
  EXPECT_EQ(state["scenes"][1]["transition"], parse(R"j({"kind":"fade_transition","ms":450})j"));
  EXPECT_EQ(state["scenes"][1]["transition_name"], "Fade");
  EXPECT_EQ(state["transition_matrix"], parse(R"j([{"from":null,"to":"Live","transition":"Fade"}])j"));
}

TEST(StudioStateDocument, TheVerticalCanvasWhileItIsOn) {
  auto doc = parse(kCollection);
  doc["corvalith"]["vertical"]["on"] = true;
  auto stage = stage_of(json::value_to_text(doc));
  EXPECT_EQ(state_of(*stage)["vertical"], parse(R"j({"width":1080,"height":1920,"current":"Tall","scenes":[
    {"name":"Tall","items":1,"current":true,"preview":false,"transition":null}]})j"));
}

// The names alone are the state document's scene names, in its order: the
// vertical canvas's scene stays out, a moved scene moves. One name asked after
// is answered alone when it is one of them, and only then are its rows listed,
// agreeing with its item list.
TEST(StudioStateDocument, SceneNamesAreTheStateDocumentsScenes) {
  auto stage = stage_of(kCollection);
  const auto names_of = [&](std::optional<std::string> only, bool items = false) {
    auto answer = apply_studio_edit(*stage, command::SceneNames{std::move(only), items});
    EXPECT_TRUE(answer) << answer.error();
    return answer ? *answer : json::Value();
  };
  const auto state_names = [&] {
    json::Value expected = json::Value::array();
    // Held first: a range over a member of the temporary would outlive it.
    const auto state = state_of(*stage);
    for (const auto& scene : state["scenes"]) expected.push_back(scene["name"]);
    return expected;
  };
  EXPECT_EQ(names_of(std::nullopt), parse(R"j({"names":["Intro","Live"]})j"));
  EXPECT_EQ(names_of(std::nullopt)["names"], state_names());
  ASSERT_TRUE(move_scene(*stage, "Live", 0));
  EXPECT_EQ(names_of(std::nullopt)["names"], parse(R"j(["Live","Intro"])j"));
  EXPECT_EQ(names_of(std::nullopt)["names"], state_names());

  for (const auto& name : state_names()) {
    EXPECT_EQ(names_of(name.get<std::string>()), json::Value({{"names", json::Value::array({name})}})) << name;
  }
  for (const char* outside : {"Tall", "C", "Nowhere"}) {
    EXPECT_EQ(names_of(outside, true), parse(R"j({"names":[]})j")) << outside;
  }
  EXPECT_FALSE(names_of("Intro").contains("items"));

  const auto listed = names_of("Intro", true);
  EXPECT_EQ(listed["names"], parse(R"j(["Intro"])j"));
  // Each row carries the item list's own values for what a row shows.
  const auto full = *apply_studio_edit(*stage, command::ListSceneItems{"Intro"});
  ASSERT_EQ(listed["items"].size(), 2U);
  ASSERT_EQ(full.size(), 2U);
  for (std::size_t k = 0; k < 2; ++k) {
    for (const char* key : {"id", "name", "kind", "visible", "locked", "group"}) {
      EXPECT_EQ(listed["items"][k][key], full[k][key]) << k << " " << key;
    }
  }
}

// A scene that shares its name with an earlier source is still one of the
// names, asked after alone as in the list.
TEST(StudioStateDocument, ASceneNamedLikeAnEarlierSourceIsStillFound) {
  auto stage = stage_of(R"j({"sources":[
    {"id":"color_source_v3","name":"Twin"},
    {"id":"scene","name":"Twin","settings":{"items":[]}}],"current_program_scene":"Twin"})j");
  const auto all = apply_studio_edit(*stage, command::SceneNames{});
  ASSERT_TRUE(all) << all.error();
  EXPECT_EQ((*all)["names"], parse(R"j(["Twin"])j"));
  const auto one = apply_studio_edit(*stage, command::SceneNames{"Twin"});
  ASSERT_TRUE(one) << one.error();
  EXPECT_EQ((*one)["names"], parse(R"j(["Twin"])j"));
}

}  // namespace
}  // namespace corvalith::studio
