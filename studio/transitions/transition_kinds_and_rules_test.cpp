/*
 * Checks the kind-level functions and the transition rules against small JSON documents, comparing
 * the document after each change or the error text of a refusal. The steps within a test build on
 * each other: each call works on the stage the earlier ones left, so moving a line changes what
 * later lines should expect.
 */
#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "studio/document/transitions.hpp"
#include "studio/testing/stage_testing.hpp"
#include "studio/transitions/transition_kinds.hpp"
#include "studio/transitions/transition_rules.hpp"

namespace corvalith::studio {
namespace {

using testing::document_of;
using testing::parse;
using testing::stage_of;

// V is listed in the vertical scene order, and the tests below rely on it being refused as a scene
// although it is among the sources. Slide's 600 ms comes back later as the duration of a rule's
// transition.
constexpr std::string_view kScenes = R"j({"sources":[{"id":"scene","name":"A"},{"id":"scene","name":"B"},
  {"id":"scene","name":"C"},{"id":"scene","name":"V"}],
  "corvalith":{"vertical":{"scene_order":[{"name":"V"}]}},
  "transitions":[{"id":"fade_transition","name":"Fade","duration":300},{"id":"cut_transition","name":"Cut"},
                 {"id":"slide_transition","name":"Slide","duration":600}],
  "current_transition":"Fade"})j";

TEST(TransitionKinds, GlobalTransitionByKind) {
  auto stage = stage_of(R"j({"sources":[]})j");
  ASSERT_TRUE(set_global_transition(*stage, "fade_transition", 25000));
  // 25000 ms is lowered to the longest allowed duration.
  EXPECT_EQ(document_of(*stage)["transition_duration"], 20000);
  ASSERT_TRUE(set_global_transition(*stage, "swipe_transition", 400));
  // Swipe has no friendly default name, so the new entry is named after its kind.
  EXPECT_EQ(document_of(*stage)["current_transition"], "swipe_transition");
  ASSERT_TRUE(set_global_transition(*stage, "fade_transition", 300));
  EXPECT_EQ(document_of(*stage)["current_transition"], "Fade");
  ASSERT_TRUE(set_global_transition(*stage, "cut_transition", 700));
  EXPECT_EQ(document_of(*stage)["transition_duration"], 0);
  EXPECT_EQ(set_global_transition(*stage, "spin", 1).error().text, "Unknown transition kind \"spin\".");

  // The only "Fade" here is a wipe, so asking for the fade kind must add a second entry and leave
  // the wipe alone.
  auto wiped = stage_of(R"j({"sources":[],"transitions":[{"id":"wipe_transition","name":"Fade"}],
                           "current_transition":"Fade"})j");
  ASSERT_TRUE(set_global_transition(*wiped, "fade_transition", 300));
  EXPECT_EQ(document_of(*wiped)["current_transition"], "Fade 2");
}

TEST(TransitionKinds, KindSettingsMergeInTheStoreAndTheEntry) {
  auto stage = stage_of(R"j({"sources":[],"transitions":[{"id":"slide_transition","name":"Slide",
      "settings":{"direction":"left","swipe":false}}],"current_transition":"Slide"})j");
  // No entry and no stored settings have this kind, so the empty object is the last fallback.
  EXPECT_EQ(transition_kind_settings(*stage, "wipe_transition"), json::Value::object());
  update_transition_kind_settings(*stage, "slide_transition", parse(R"j({"direction":"up"})j"));
  const auto doc = document_of(*stage);
  // The entry had both members, so the merge changes direction and keeps swipe. The store had
  // nothing for this kind and ends up with the given member alone.
  EXPECT_EQ(doc["transitions"][0]["settings"], parse(R"j({"direction":"up","swipe":false})j"));
  EXPECT_EQ(doc["corvalith"]["transition_settings"]["slide_transition"], parse(R"j({"direction":"up"})j"));
  EXPECT_EQ(transition_kind_settings(*stage, "slide_transition")["swipe"], false);
  EXPECT_FALSE(doc["corvalith"].contains("named_transitions_v2"));
}

TEST(TransitionRules, RulesAndPerSceneChoices) {
  auto stage = stage_of(kScenes);
  EXPECT_EQ(set_transition_rule(*stage, std::nullopt, std::nullopt, "Cut").error().text,
            "Pick a From scene, a To scene, or both; the default transition already covers Any to Any.");
  EXPECT_EQ(set_transition_rule(*stage, "A", "A", "Cut").error().text,
            "From and To are the same scene: pick two different scenes.");
  // Clearing a pair with equal ends passes, because that check applies only when a transition is
  // given.
  ASSERT_TRUE(set_transition_rule(*stage, "A", "A", std::nullopt));
  EXPECT_EQ(set_transition_rule(*stage, "A", "V", "Cut").error().text, "There's no scene called \"V\".");
  EXPECT_EQ(set_transition_rule(*stage, "A", "B", "Gone").error().text, "There's no transition called \"Gone\".");

  ASSERT_TRUE(set_transition_rule(*stage, "A", "B", "Cut"));
  ASSERT_TRUE(set_scene_transition(*stage, "B", TransitionInfo{"cut_transition", 800}));
  ASSERT_TRUE(set_transition_rule(*stage, std::nullopt, "B", "Slide"));  // replaces B's own choice
  EXPECT_FALSE(document_of(*stage)["corvalith"]["scene_transitions"].contains("B"));
  // The exact pair A to B wins over the Any-to-B rule. C has no pair of its own, so it gets Slide.
  EXPECT_EQ(transition_for_switch(document_of(*stage), "A", "B").name, "Cut");
  EXPECT_EQ(transition_for_switch(document_of(*stage), "C", "B").name, "Slide");
  // The view knows only the scene entered, so it shows the Any-to-B rule with Slide's stored
  // duration, not the A-to-B cut.
  EXPECT_EQ(*scene_transition_view(*stage, "B"), (TransitionInfo{"slide_transition", 600}));

  // A per-scene choice replaces the scene's Any-to-scene rules and plays a cut as 0 ms.
  ASSERT_TRUE(set_scene_transition(*stage, "B", TransitionInfo{"cut_transition", 800}));
  EXPECT_EQ(any_to_scene_rule(*stage, "B"), std::nullopt);
  const auto chosen = transition_for_switch(document_of(*stage), "C", "B");
  EXPECT_EQ(chosen.kind, "cut_transition");
  EXPECT_EQ(chosen.duration_ms, 0U);

  // A pair set again moves to the end, once.
  ASSERT_TRUE(set_transition_rule(*stage, "C", std::nullopt, "Slide"));
  ASSERT_TRUE(set_transition_rule(*stage, "A", "B", "Slide"));
  // The Any-to-B rule went with the second per-scene choice, leaving A to B. C to Any was added
  // after it, then A to B was taken out and appended again, which puts C first.
  EXPECT_EQ(document_of(*stage)["corvalith"]["transition_matrix"],
            parse(R"j([{"from":"C","to":null,"transition":"Slide"},{"from":"A","to":"B","transition":"Slide"}])j"));
  // The scene is checked even when the call would only clear a choice.
  EXPECT_EQ(set_scene_transition(*stage, "V", std::nullopt).error().text, "There's no scene called \"V\".");
}

}  // namespace
}  // namespace corvalith::studio
