// The named transitions through the real server over the Studio's own edits:
// added, removed, made the default, and a kind's settings read.
#include "server/routes/studio/transition_routes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "server/routes/studio/state_studio_fixture.hpp"
#include "server/testing/schema_check.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::server {
namespace {

// One request and the reply it must get. Steps in a list run against the same Studio, so a later
// step may rely on what an earlier one changed.
struct Step {
  std::string method, path, body;
  int status;
  std::string said;  // the body's text, or "code: message"; ends in ": " when only its start is fixed
};

// Opens a Studio on a small two-scene document, sends requests through the server and then looks
// at the document the edits left behind.
class TransitionRoutesTest : public testing::StateStudioRoutesTest {
 protected:
  // `transitions` is the collection's list as OBS writes it, or "" for none at all.
  void open_studio(std::string_view transitions, std::string_view extra = "") {
    // Left without its closing brace so that the transitions and the extra members can be
    // appended; the brace is added last.
    std::string doc = R"({"current_program_scene":"A","current_scene":"A","scene_order":[{"name":"A"},{"name":"B"}],
      "sources":[{"id":"scene","versioned_id":"scene","name":"A","settings":{"id_counter":0,"items":[]}},
                 {"id":"scene","versioned_id":"scene","name":"B","settings":{"id_counter":0,"items":[]}}])";
    // The current transition is fixed as "Fade", so a list passed in should contain one by that
    // name. With an empty string both members stay out of the document.
    if (!transitions.empty()) doc += R"(,"current_transition":"Fade","transitions":)" + std::string(transitions);
    doc += std::string(extra) + "}";
    studio_->with_state([&](studio::StudioState& s) { s.stage = studio::testing::stage_of(doc); });
  }
  // Uses EXPECT throughout, so a failed step is reported and the remaining steps still run.
  void walk(const std::vector<Step>& steps) {
    for (const auto& s : steps) {
      const auto a = call(s.method, s.path, s.body);
      EXPECT_EQ(a.status, s.status) << s.method << " " << s.path << " " << s.body << " -> " << a.text;
      // An error body is reduced to "code: message". Other replies are compared as raw text, so
      // the expected JSON must have its keys in the order served: default, kind, ms, name,
      // settings.
      const std::string got = a.body.is_object() && a.body.contains("error") ? code(a) + ": " + message(a) : a.text;
      // An expected empty text does not end in ": ", so a 204 step takes the exact comparison and
      // fails if the reply has a body.
      if (s.said.ends_with(": ")) {
        EXPECT_TRUE(got.starts_with(s.said)) << s.path << " " << s.body << " -> " << got;
      } else {
        EXPECT_EQ(got, s.said) << s.method << " " << s.path << " " << s.body;
      }
    }
  }
  // Names in document order, which lets a test check position as well as presence.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& t : studio_->document_member("transitions")) out.push_back(t["name"].get<std::string>());
    return out;
  }
};

constexpr const char* kAdd = "/studio/engine/transitions";
const std::string kNameRule = "invalid: name: 1 to 100 letters on one line.";

// No Studio is opened here. The last step is a valid request and gets 409 studio_stopped, which
// shows that the 400 replies before it were decided without a running Studio.
TEST_F(TransitionRoutesTest, FieldChecksComeBeforeTheStudio) {
  const std::string unreadable = "invalid: A field is missing or wrong: ";
  // Values sit just past the limits: 101 letters against 100, and 20001 ms against 20000. The path
  // steps use %20 for a leading space and %0A for a line break, both against the name rule.
  walk({
      {"POST", kAdd, "{}", 400, kNameRule},
      {"POST", kAdd, R"({"name":" Fade"})", 400, kNameRule},
      {"POST", kAdd, R"({"name":")" + std::string(101, 'n') + "\"}", 400, kNameRule},
      {"POST", kAdd, R"({"name":"X","kind":"Fade"})", 400, "invalid: kind: one of the Studio's transitions."},
      {"POST", kAdd, R"({"name":"X","ms":20001})", 400, "invalid: ms: a transition lasts 0 to 20000 ms."},
      {"POST", kAdd, R"({"name":"X","ms":-1})", 400, unreadable},
      {"POST", kAdd, R"({"name":"X","settings":null})", 400, "invalid: settings: an object of OBS transition settings."},
      {"DELETE", "/studio/engine/transitions/%20Fade", "", 400, kNameRule},
      {"PUT", "/studio/engine/transitions/Fade%0A/default", "", 400, kNameRule},
      {"GET", "/studio/engine/transitions/fade/settings", "", 400, "invalid: kind: one of the Studio's transitions."},
      {"POST", kAdd, R"({"name":"X"})", 409, "studio_stopped: Start the Studio first."},
  });
}

TEST_F(TransitionRoutesTest, AddedRemovedAndMadeTheDefault) {
  // The Wipe has settings that are read back later by kind, and a matrix rule that should vanish
  // when the Wipe is removed.
  open_studio(R"([{"id":"fade_transition","name":"Fade","duration":300,"settings":{}},
                  {"id":"wipe_transition","name":"Wipe","duration":800,"settings":{"luma_image":"x.png"}}])",
              R"(,"corvalith":{"transition_matrix":[{"from":"A","to":"B","transition":"Wipe"}]})");
  // A 100-letter name of two-byte letters is taken; "fade" is not "Fade".
  const std::string hundred = [] {
    std::string s;
    // This letter takes two bytes in UTF-8, so the name is 100 letters but 200 bytes long;
    // accepting it shows that the limit counts letters.
    for (int i = 0; i < 100; ++i) s += "é";
    return s;
  }();
  // Sends the body as an array, read by position in the order of the record's form.
  const auto added = call("POST", kAdd, R"(["Cut it","cut_transition",500,{},true])");
  EXPECT_EQ(added.status, 201) << added.text;
  // A cut has no length: 500 ms was asked for and the reply says 0. Comparing parsed values makes
  // the key order irrelevant here.
  EXPECT_EQ(added.body, studio::testing::parse(
                            R"({"name":"Cut it","kind":"cut_transition","ms":0,"settings":{},"default":true})"));
  EXPECT_EQ(studio_->document_member("current_transition"), "Cut it");
  // Making a transition the default also sets the document's duration, here to the cut's 0.
  EXPECT_EQ(studio_->document_member("transition_duration"), 0);
  // 20000 ms is the highest length allowed, so this covers the upper edge of both rules at once.
  EXPECT_EQ(call("POST", kAdd, "{\"name\":\"" + hundred + "\",\"ms\":20000}").status, 201);
  // One more letter makes 101, which is refused.
  EXPECT_EQ(call("POST", kAdd, "{\"name\":\"" + hundred + "é\"}").status, 400);
  // The order counts: the second DELETE of the Wipe gets 404 because the first succeeded. The last
  // PUT sends a body, which its handler does not read.
  walk({
      {"POST", kAdd, R"({"name":"fade"})", 201,
       R"({"default":false,"kind":"fade_transition","ms":300,"name":"fade","settings":{}})"},
      {"POST", kAdd, R"({"name":"Fade"})", 409, "studio_name_taken: There's already a transition called \"Fade\"."},
      {"PUT", "/studio/engine/transitions/Nope/default", "", 404,
       "studio_no_transition: There's no transition called \"Nope\"."},
      {"GET", "/studio/engine/transitions/wipe_transition/settings", "", 200, R"({"luma_image":"x.png"})"},
      {"GET", "/studio/engine/transitions/slide_transition/settings", "", 200, "{}"},
      // The wipe goes, and the matrix rule that used it with it.
      {"DELETE", "/studio/engine/transitions/Wipe", "", 204, ""},
      {"DELETE", "/studio/engine/transitions/Wipe", "", 404,
       "studio_no_transition: There's no transition called \"Wipe\"."},
      // The default goes: "Fade" takes its place.
      {"DELETE", "/studio/engine/transitions/Cut%20it", "", 204, ""},
      {"PUT", "/studio/engine/transitions/Fade/default", "{}", 204, ""},
  });
  // Additions go to the end. The list grew from Fade, Wipe to Fade, Wipe, Cut it, the long name,
  // fade, and the two removals leave these three in order.
  EXPECT_EQ(names(), (std::vector<std::string>{"Fade", hundred, "fade"}));
  EXPECT_EQ(studio_->document_member("current_transition"), "Fade");
  // The rule from A to B named the Wipe. Its removal leaves an empty array, not a missing member.
  EXPECT_EQ(studio_->document_member("corvalith")["transition_matrix"], json::Value::array());

  // Checks real bodies against the served API description: the reply to the first POST, and an
  // input that leaves out every optional member but ms.
  const auto doc = testing::served_openapi(base_, session());
  for (const auto& v : testing::check_bodies(doc, {{"NamedTransition", added.text},
                                                   {"NamedTransitionInput", R"({"name":"X","ms":20})"}})) {
    EXPECT_EQ(v, "ok");
  }
}

// The document has no transitions member, yet Cut can be deleted and Fade is then refused as the
// last one, so the Studio must have supplied both.
TEST_F(TransitionRoutesTest, AnEmptyListStillHoldsFadeAndCutAndKeepsOne) {
  open_studio("");
  walk({
      {"DELETE", "/studio/engine/transitions/Cut", "", 204, ""},
      {"DELETE", "/studio/engine/transitions/Fade", "", 409,
       "studio_last_transition: At least one transition must remain."},
  });
  EXPECT_EQ(names(), (std::vector<std::string>{"Fade"}));
}

TEST_F(TransitionRoutesTest, MatrixRulesAndQuickTransitions) {
  // Starts with an older per-scene choice for B and one quick transition, so the test can see the
  // first removed and the second survive refused requests.
  open_studio(R"([{"id":"fade_transition","name":"Fade","duration":300,"settings":{}},
                  {"id":"wipe_transition","name":"Wipe","duration":800,"settings":{}}])",
              R"(,"corvalith":{"scene_transitions":{"B":{"kind":"cut_transition","ms":0}},
                 "quick":[{"kind":"fade_transition","ms":300}]})");
  const std::string m = "/studio/engine/transition-matrix";
  const std::string q = "/studio/engine/quick-transitions";
  const std::string pick = "invalid: from, to: pick a From scene, a To scene, or both.";
  std::string ten = "[";
  // Ten entries, the most a list may hold. The comma goes before each entry but the first.
  for (int i = 0; i < 10; ++i) ten += std::string(i ? "," : "") + R"({"kind":"cut_transition","ms":500})";
  ten += "]";
  // Refusals come first, then the edits that build the final matrix. The pair A to B is set twice,
  // to Wipe and then Fade, to show replacement. A to A is refused with a transition but accepted
  // without one. For the list that is too long, the closing bracket of ten is cut off and an
  // eleventh entry added.
  walk({
      {"PUT", m, "{}", 400, pick},
      {"PUT", m, R"({"transition":"Wipe"})", 400, pick},
      {"PUT", m, R"({"from":"","to":"B","transition":"Wipe"})", 400, kNameRule},
      {"PUT", m, R"({"from":5,"to":"B"})", 400, "invalid: A field is missing or wrong: "},
      {"PUT", m, R"({"from":"Nope","to":"B","transition":"Wipe"})", 404,
       "studio_no_scene: There's no scene called \"Nope\"."},
      {"PUT", m, R"({"from":"A","to":"A","transition":"Wipe"})", 422,
       "studio_failed: From and To are the same scene: pick two different scenes."},
      {"PUT", m, R"({"from":"A","to":"B","transition":"Gone"})", 404,
       "studio_no_transition: There's no transition called \"Gone\"."},
      {"PUT", m, R"(["A","B","Wipe"])", 204, ""},
      {"PUT", m, R"({"from":"A","to":"B","transition":"Fade"})", 204, ""},
      // Any scene into B: the older per-scene choice of B goes.
      {"PUT", m, R"({"to":"B","transition":"Wipe"})", 204, ""},
      {"PUT", m, R"({"from":"A","to":"A"})", 204, ""},
      {"PUT", q, R"({"list":[{"kind":"fade","ms":1}]})", 400, "invalid: kind: one of the Studio's transitions."},
      {"PUT", q, R"({"list":[{"kind":"fade_transition","ms":20001}]})", 400,
       "invalid: ms: a transition lasts 0 to 20000 ms."},
      {"PUT", q, R"({"list":[{"kind":"fade_transition"}]})", 400, "invalid: A field is missing or wrong: "},
      {"PUT", q, "{\"list\":" + ten.substr(0, ten.size() - 1) + R"(,{"kind":"cut_transition","ms":0}]})", 400,
       "invalid: list: up to 10 quick transitions."},
  });
  // Reads the document anew on each call, so later checks see the edits made in between.
  const auto corvalith = [&] { return studio_->document_member("corvalith"); };
  // One rule remains for A to B, holding the later Fade, and the absent From scene is stored as
  // null. The request for A to A left no rule.
  EXPECT_EQ(corvalith()["transition_matrix"], studio::testing::parse(R"([
    {"from":"A","to":"B","transition":"Fade"},{"from":null,"to":"B","transition":"Wipe"}])"));
  EXPECT_FALSE(corvalith()["scene_transitions"].contains("B"));
  // All four quick lists sent so far were refused, so the entry from the opening document is still
  // there.
  EXPECT_EQ(corvalith()["quick"], studio::testing::parse(R"([{"kind":"fade_transition","ms":300}])"));
  walk({{"PUT", q, "{\"list\":" + ten + "}", 204, ""}});
  EXPECT_EQ(corvalith()["quick"].size(), 10u);
  // Quick entries keep the length as sent, even for a cut, unlike a named cut, whose 500 became 0.
  EXPECT_EQ(corvalith()["quick"][0]["ms"], 500);
  // An empty list is valid and clears the entries.
  walk({{"PUT", q, R"({"list":[]})", 204, ""}});
  EXPECT_EQ(corvalith()["quick"], json::Value::array());
}

}  // namespace
}  // namespace corvalith::server
