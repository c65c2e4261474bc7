// The transitions of a collection as it opens: OBS's per-scene choices become
// rules that enter the scene, with a named copy for another duration, and the rules
// that can no longer apply go.
#include "studio/transitions/opening_transitions.hpp"

#include <gtest/gtest.h>

#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;
using testing::text_of;

// A scene with OBS's choice of transition kept inside it.
std::string scene(std::string_view name, std::string_view transition = {}, std::string_view ms = {}) {
  // Without a transition the scene gets no private settings at all. `ms` goes in unquoted, so "-5"
  // becomes a JSON number.
  std::string own;
  if (!transition.empty()) {
    own = R"(,"private_settings":{"transition":")" + std::string(transition) + "\"";
    if (!ms.empty()) own += R"(,"transition_duration":)" + std::string(ms);
    own += "}";
  }
  return R"({"id":"scene","name":")" + std::string(name) + R"(","settings":{"items":[]})" + own + "}";
}

// Members without the outer braces, so each test can wrap them and add its own. "Fade" at 300 ms
// is the default and matches the duration used when a choice gives none.
constexpr std::string_view kFade300 =
    R"("current_transition":"Fade","transition_duration":300,)"
    R"("transitions":[{"duration":300,"id":"fade_transition","name":"Fade","settings":{}},)"
    R"({"duration":0,"id":"cut_transition","name":"Cut","settings":{}}])";

// Opens a parsed copy and returns it, so a test can compare what came out with the text it put in.
json::Value opened(const std::string& text) {
  auto doc = parse(text);
  open_transitions(doc);
  return doc;
}

// Answers "none" when the key is missing, which keeps that apart from a matrix that is there but
// empty, "[]".
std::string matrix(const json::Value& doc) {
  const auto* own = doc.contains("corvalith") ? &doc["corvalith"] : nullptr;
  return own != nullptr && own->contains("transition_matrix") ? text_of((*own)["transition_matrix"]) : "none";
}

// One string for each entry, such as "Fade/300".
std::vector<std::string> names(const json::Value& doc) {
  std::vector<std::string> out;
  for (const auto& t : doc["transitions"]) out.push_back(t.value("name", "") + "/" + std::to_string(t.value("duration", 0)));
  return out;
}

TEST(OpeningTransitions, AnObsChoiceOfAnotherDurationGetsOneNamedCopyForEveryScene) {
  // "Intro" makes the 500 ms copy and "Outro" finds it again, so the list grows by one entry. "
  // Cut " is matched despite its spaces, and its 1000 ms are ignored because a cut has no
  // duration.
  const auto doc = opened("{" + std::string(kFade300) + R"(,"sources":[)" + scene("Intro", "Fade", "500") + "," +
                          scene("Outro", "Fade", "500") + "," + scene("Game", " Cut ", "1000") + "]}");
  EXPECT_EQ(names(doc), (std::vector<std::string>{"Fade/300", "Cut/0", "Fade (500ms)/500"}));
  // A null `from` marks a rule for entering the scene without naming the scene before it.
  EXPECT_EQ(matrix(doc), R"j([{"from":null,"to":"Intro","transition":"Fade (500ms)"},{"from":null,"to":"Outro","transition":"Fade (500ms)"},)j"
                         R"j({"from":null,"to":"Game","transition":"Cut"}])j");
  EXPECT_EQ(doc["corvalith"]["named_transitions_v2"], true);
}

TEST(OpeningTransitions, OnlyWhatTheCollectionDoesntSettleYetIsMigrated) {
  struct Case {
    const char* what;
    std::string collection;
    std::string matrix;
  };
  // The first three cases end in a rule: 90000 is limited to 20000 before the copy is named, -5
  // reads as 300 and so fits "Fade" itself, and "swipe" isn't in the list but is a kind's display
  // name. The last four must leave no matrix, because the name is unknown, the scene has its own
  // choice, it belongs to the vertical canvas, or the mark is already set.
  const Case cases[] = {
      {"a duration past 20000 is 20000",
       "{" + std::string(kFade300) + R"(,"sources":[)" + scene("A", "Fade", "90000") + "]}",
       R"j([{"from":null,"to":"A","transition":"Fade (20000ms)"}])j"},
      {"a negative duration is the default",
       "{" + std::string(kFade300) + R"(,"sources":[)" + scene("A", "Fade", "-5") + "]}",
       R"([{"from":null,"to":"A","transition":"Fade"}])"},
      {"a kind's display name makes its entry",
       "{" + std::string(kFade300) + R"(,"sources":[)" + scene("A", "swipe") + "]}",
       R"([{"from":null,"to":"A","transition":"swipe"}])"},
      {"a name nobody knows", "{" + std::string(kFade300) + R"(,"sources":[)" + scene("A", "Sparkle") + "]}", "none"},
      {"the scene has a choice of the Studio's own",
       "{" + std::string(kFade300) + R"(,"corvalith":{"scene_transitions":{"A":{"kind":"cut_transition","ms":0}}},)"
       R"("sources":[)" + scene("A", "Fade", "500") + "]}",
       "none"},
      {"a vertical scene",
       "{" + std::string(kFade300) + R"(,"corvalith":{"vertical":{"scene_order":[{"name":"A"}]}},"sources":[)" +
           scene("A", "Fade", "500") + "]}",
       "none"},
      {"already migrated",
       "{" + std::string(kFade300) + R"(,"corvalith":{"named_transitions_v2":true},"sources":[)" +
           scene("A", "Fade", "500") + "]}",
       "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(matrix(opened(c.collection)), c.matrix) << c.what;
}

TEST(OpeningTransitions, RulesThatCanNoLongerApplyGoAndTheLastOfAPairStays) {
  // The mark is set, so only the cleaning acts. A to A leads to itself, "V" is a vertical scene,
  // "Gone" isn't a scene and "Nothing" isn't in the list. Of the two rules from A to B the later
  // one, with "Cut", is left.
  const auto doc = opened("{" + std::string(kFade300) + R"(,"corvalith":{"named_transitions_v2":true,)"
                          R"("vertical":{"scene_order":[{"name":"V"}]},"transition_matrix":[)"
                          R"({"from":"A","to":"A","transition":"Fade"},{"from":"A","to":"B","transition":"Fade"},)"
                          R"({"to":"V","transition":"Fade"},{"to":"Gone","transition":"Fade"},)"
                          R"({"from":"B","transition":"Nothing"},{"from":"A","to":"B","transition":"Cut"}]},)"
                          R"("sources":[)" + scene("A") + "," + scene("B") + "," + scene("V") + "]}");
  EXPECT_EQ(matrix(doc), R"([{"from":"A","to":"B","transition":"Cut"}])");
}

TEST(OpeningTransitions, ACollectionWithNothingToSayIsLeftAsItIs) {
  // No list, no rules and no mark: the text has to come out unchanged, without even an empty
  // "corvalith" added.
  const std::string plain = R"({"sources":[)" + scene("A") + "]}";
  EXPECT_EQ(text_of(opened(plain)), text_of(parse(plain)));
  // An emptied matrix is still written when there was one.
  const auto doc = opened(R"({"corvalith":{"transition_matrix":[{"to":"Gone","transition":"Fade"}]},"sources":[)" +
                          scene("A") + "]}");
  EXPECT_EQ(matrix(doc), "[]");
}

}  // namespace
}  // namespace corvalith::studio
