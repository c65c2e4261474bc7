/*
 * Runs the named transition edits on a Stage made from JSON text and checks the returned entries,
 * the refusal texts and the document they leave. Within a test the calls build on each other: an
 * entry added or renamed early is used again further down. The second test also follows the matrix
 * rules and the default through a rename and a removal, then uses two small collections for the
 * cases its main one can't show.
 */
#include "studio/transitions/named_transitions.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/json/json.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::document_of;
using testing::parse;
using testing::stage_of;

// "Slide" is both the default and the transition of the first rule, so renaming or removing it has
// to change both, while the "Cut" rule must stay untouched.
constexpr std::string_view kCollection = R"j({"sources":[],
  "transitions":[{"id":"fade_transition","name":"Fade","duration":300,"settings":{}},
                 {"id":"cut_transition","name":"Cut","duration":0,"settings":{}},
                 {"id":"slide_transition","name":"Slide","duration":500,"settings":{"direction":"left"}}],
  "current_transition":"Slide","transition_duration":500,
  "corvalith":{"transition_matrix":[{"from":"A","to":"B","transition":"Slide"},{"from":"A","to":null,"transition":"Cut"}]}})j";

// Puts the list on one line, such as "Fade=fade_transition/300;Slide*=slide_transition/500;",
// where the star marks the default.
std::string listed(Stage& stage) {
  std::string out;
  for (const auto& t : transitions_list(document_of(stage)))
    out += t.name + (t.current ? "*" : "") + "=" + t.kind + "/" + std::to_string(t.duration_ms) + ";";
  return out;
}

TEST(NamedTransitions, AddAndUpdate) {
  auto stage = stage_of(kCollection);
  const auto before = document_of(*stage);
  const json::Value none = json::Value::object();
  struct Refusal {
    std::string name, kind;
    std::uint32_t ms;
    json::Value settings;
    std::string text;
  };
  // Each row breaks one rule and is otherwise valid: 101 letters and 20001 ms are one past their
  // limits, and " Fade " clashes only once it is trimmed.
  const Refusal refusals[] = {
      {std::string(101, 'x'), "fade_transition", 0, none, "name: 1 to 100 letters on one line."},
      {"New", "spin_transition", 0, none, "Unknown transition kind \"spin_transition\"."},
      {"New", "fade_transition", 20001, none, "ms: a transition lasts 0 to 20000 ms."},
      {"New", "fade_transition", 0, json::Value::array(), "settings: an object of OBS transition settings."},
      {" Fade ", "fade_transition", 0, none, "There's already a transition called \"Fade\"."},
  };
  for (const auto& r : refusals)
    EXPECT_EQ(add_named_transition(*stage, r.name, r.kind, r.ms, r.settings, false).error().text, r.text) << r.text;
  // None of the refusals may have written anything, not even the named_transitions_v2 mark.
  EXPECT_EQ(document_of(*stage), before);

  // Covers two adjustments at once: the name is trimmed, and a cut drops the 500 ms to 0.
  const auto added = add_named_transition(*stage, "  Snap  ", "cut_transition", 500, none, false);
  ASSERT_TRUE(added) << added.error().text;
  EXPECT_EQ(added->name, "Snap");
  EXPECT_EQ(added->duration_ms, 0U);
  // The new entry goes to the end, and the star stays on "Slide" because make_default was false.
  EXPECT_EQ(listed(*stage), "Fade=fade_transition/300;Cut=cut_transition/0;Slide*=slide_transition/500;"
                            "Snap=cut_transition/0;");
  EXPECT_EQ(document_of(*stage)["corvalith"]["named_transitions_v2"], true);
  // An update can't give a cut a duration either.
  EXPECT_EQ(edit_transitions(*stage, "Snap", {.ms = 800})->duration_ms, 0U);

  // Same kind: settings merge; another kind: they start again.
  EXPECT_EQ(edit_transitions(*stage, "Slide", {.settings = parse(R"j({"swipe_in":true})j")})->settings,
            parse(R"j({"direction":"left","swipe_in":true})j"));
  // The kind changes and no settings are given, so the two merged keys from the step above are
  // gone.
  EXPECT_EQ(edit_transitions(*stage, "Slide", {.kind = "swipe_transition"})->settings, json::Value::object());
  ASSERT_TRUE(edit_transitions(*stage, "Slide", {.make_default = false}));
  EXPECT_EQ(document_of(*stage)["current_transition"], "Slide");
  EXPECT_EQ(edit_transitions(*stage, "Gone", {}).error().text, "There's no transition called \"Gone\".");
}

TEST(NamedTransitions, RenameDuplicateRemoveAndTheMatrix) {
  auto stage = stage_of(kCollection);
  EXPECT_EQ(rename_named_transition(*stage, "Slide", "Cut").error().text,
            "There's already a transition called \"Cut\".");
  const auto revision = document_of(*stage);
  ASSERT_TRUE(rename_named_transition(*stage, "Slide", "Slide"));
  EXPECT_EQ(document_of(*stage), revision);  // nothing written

  ASSERT_TRUE(rename_named_transition(*stage, "Slide", "Glide"));
  // The default is stored by name, so it has to follow the rename; the first rule follows too, and
  // the second keeps "Cut".
  EXPECT_EQ(document_of(*stage)["current_transition"], "Glide");
  EXPECT_EQ(document_of(*stage)["corvalith"]["transition_matrix"][0]["transition"], "Glide");
  EXPECT_EQ(document_of(*stage)["corvalith"]["transition_matrix"][1]["transition"], "Cut");

  EXPECT_EQ(duplicate_named_transition(*stage, "Fade", std::nullopt)->name, "Fade 2");
  // "Fade 2" was taken by the call before, so the count goes on to 3.
  EXPECT_EQ(duplicate_named_transition(*stage, "Fade", std::nullopt)->name, "Fade 3");
  const std::string hundred(100, 'h');
  ASSERT_TRUE(add_named_transition(*stage, hundred, "fade_transition", 300, json::Value::object(), false));
  // A name holds at most 100 letters, so the base is cut to 98 to make room for the two characters
  // of " 2".
  EXPECT_EQ(duplicate_named_transition(*stage, hundred, std::nullopt)->name, std::string(98, 'h') + " 2");

  // The default goes: "Fade" takes over; the matrix loses the rules of the removed one.
  ASSERT_TRUE(remove_named_transition(*stage, "Glide"));
  EXPECT_EQ(document_of(*stage)["current_transition"], "Fade");
  EXPECT_EQ(document_of(*stage)["corvalith"]["transition_matrix"],
            parse(R"j([{"from":"A","to":null,"transition":"Cut"}])j"));
  // The collection's duration is taken from the new default, and a cut lasts 0.
  ASSERT_TRUE(set_default_transition(*stage, "Cut"));
  EXPECT_EQ(document_of(*stage)["transition_duration"], 0);

  // The only entry can't be removed, since a collection has to keep one.
  auto lone = stage_of(R"j({"sources":[],"transitions":[{"id":"cut_transition","name":"Only"}],
                          "current_transition":"Only"})j");
  EXPECT_EQ(remove_named_transition(*lone, "Only").error().text, "At least one transition must remain.");
  // There is no "Fade" to take over here, so the first entry left, "B", becomes the default and
  // brings its 700 ms along.
  auto two = stage_of(R"j({"sources":[],"transitions":[{"id":"cut_transition","name":"A"},
      {"id":"wipe_transition","name":"B","duration":700}],"current_transition":"A"})j");
  ASSERT_TRUE(remove_named_transition(*two, "A"));
  EXPECT_EQ(document_of(*two)["current_transition"], "B");
  EXPECT_EQ(document_of(*two)["transition_duration"], 700);
}

}  // namespace
}  // namespace corvalith::studio
