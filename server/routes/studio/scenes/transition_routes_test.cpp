// The named transitions through the real server over the Studio's own edits:
// added, removed, made the default, and a kind's settings read.
#include "server/routes/studio/scenes/transition_routes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/routes/studio/state_studio_fixture.hpp"
#include "server/testing/schema_check.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::server {
namespace {

// One request and the answer it must get. Steps of a list run in order against the same studio, so
// a step may rely on the edits made before it.
struct Step {
  std::string method, path, body;
  int status;
  std::string said;  // the body's text, or "code: message"; ends in ": " when only its start is fixed
};

// Runs requests against a stage built from a short JSON document. A test opens its stage, walks
// through steps, then looks at the result in two ways: through the scene list, as a client sees
// it, or straight from the studio's document.
class TransitionRoutesTest : public testing::StateStudioRoutesTest {
 protected:
  // `transitions` is the collection's list as OBS writes it, or "" for none at all.
  void open_studio(std::string_view transitions, std::string_view extra = "") {
    // The outer object is left open here and closed after extra is added, so extra must begin with
    // a comma and hold whole members.
    std::string doc = R"({"current_program_scene":"A","current_scene":"A","scene_order":[{"name":"A"},{"name":"B"}],
      "sources":[{"id":"scene","versioned_id":"scene","name":"A","settings":{"id_counter":0,"items":[]}},
                 {"id":"scene","versioned_id":"scene","name":"B","settings":{"id_counter":0,"items":[]}}])";
    // Without a list both members are left out, not written empty. With one, the default is set to
    // "Fade", so the list passed in should hold a transition of that name.
    if (!transitions.empty()) doc += R"(,"current_transition":"Fade","transitions":)" + std::string(transitions);
    doc += std::string(extra) + "}";
    // The whole stage is replaced, so nothing from an earlier document carries over.
    studio_->with_state([&](studio::StudioState& s) { s.stage = studio::testing::stage_of(doc); });
  }
  // Uses EXPECT throughout, so the walk goes on after a failed step. When several steps fail, look
  // at the first: the later ones may only be missing its edit.
  void walk(const std::vector<Step>& steps) {
    for (const auto& s : steps) {
      const auto a = call(s.method, s.path, s.body);
      EXPECT_EQ(a.status, s.status) << s.method << " " << s.path << " " << s.body << " -> " << a.text;
      // An error object is folded into "code: message"; anything else is compared as raw text,
      // which makes member order and spacing count. A 204 gives an empty string.
      const std::string got = a.body.is_object() && a.body.contains("error") ? code(a) + ": " + message(a) : a.text;
      // An expected text of "invalid: A field is missing or wrong: " therefore accepts any reader
      // detail after it, while "" has no such ending and must match exactly.
      if (s.said.ends_with(": ")) {
        EXPECT_TRUE(got.starts_with(s.said)) << s.path << " " << s.body << " -> " << got;
      } else {
        EXPECT_EQ(got, s.said) << s.method << " " << s.path << " " << s.body;
      }
    }
  }
  // What the scene list reads back of one named transition, or null.
  json::Value listed(std::string_view name) {
    // Asks over HTTP each time, so the result shows the state after the latest step.
    const auto scenes = call("GET", "/studio/engine/scenes");
    for (const auto& n : scenes.body["named_transitions"])
      if (n["name"] == name) return n;
    // Becomes a JSON null, so comparing a member of a missing transition with true fails.
    return nullptr;
  }
  // Keeps the order of the document, which lets tests check where an added or renamed transition
  // ends up.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& t : studio_->document_member("transitions")) out.push_back(t["name"].get<std::string>());
    return out;
  }
};

constexpr const char* kAdd = "/studio/engine/transitions";
// Ends in a full stop and not in ": ", so walk compares the whole message.
const std::string kNameRule = "invalid: name: 1 to 100 letters on one line.";

// No stage is opened here. The last step sends a good body and gets studio_stopped, which shows
// that the 400s above it were decided without a running studio.
TEST_F(TransitionRoutesTest, FieldChecksComeBeforeTheStudio) {
  const std::string unreadable = "invalid: A field is missing or wrong: ";
  // The bad names each break one part of the rule: a leading space, 101 letters, and a line break
  // sent as %0A. -1 fails while the body is read, as it doesn't fit an unsigned number, but 20001
  // fits and gets the range message. An explicit null for settings isn't treated as left out.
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
  // Starts with Fade as default and one matrix rule that uses Wipe, so that removing Wipe has a
  // rule to take along.
  open_studio(R"([{"id":"fade_transition","name":"Fade","duration":300,"settings":{}},
                  {"id":"wipe_transition","name":"Wipe","duration":800,"settings":{"luma_image":"x.png"}}])",
              R"(,"corvalith":{"transition_matrix":[{"from":"A","to":"B","transition":"Wipe"}]})");
  // A 100-letter name of two-byte letters is taken; "fade" is not "Fade".
  const std::string hundred = [] {
    // Each letter takes two bytes in UTF-8, so the name is 100 letters but 200 bytes. It would be
    // refused if the limit counted bytes.
    std::string s;
    for (int i = 0; i < 100; ++i) s += "é";
    return s;
  }();
  // Sends the members by position instead of by name. It asks for 500 ms, yet the answer below
  // says 0, because a cut takes no time.
  const auto added = call("POST", kAdd, R"(["Cut it","cut_transition",500,{},true])");
  EXPECT_EQ(added.status, 201) << added.text;
  EXPECT_EQ(added.body, studio::testing::parse(
                            R"({"name":"Cut it","kind":"cut_transition","ms":0,"settings":{},"default":true})"));
  // Adding with default true changes the studio's current transition and its length as well, not
  // just the flag in the answer.
  EXPECT_EQ(studio_->document_member("current_transition"), "Cut it");
  EXPECT_EQ(studio_->document_member("transition_duration"), 0);
  // 20000 ms is the longest length allowed, taken here together with the longest name; the next
  // line adds a 101st letter and is refused.
  EXPECT_EQ(call("POST", kAdd, "{\"name\":\"" + hundred + "\",\"ms\":20000}").status, 201);
  EXPECT_EQ(call("POST", kAdd, "{\"name\":\"" + hundred + "é\"}").status, 400);
  // The settings of a kind come from a transition of that kind: Wipe supplies the luma_image, and
  // slide_transition, which nothing here uses, gives an empty object. They must be read before
  // Wipe is removed. The second delete of Wipe shows that a missing name is a 404 and not a silent
  // success.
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
  // New ones go to the end in the order they were added: the long name came before "fade". Wipe
  // and "Cut it" are gone.
  EXPECT_EQ(names(), (std::vector<std::string>{"Fade", hundred, "fade"}));
  EXPECT_EQ(studio_->document_member("current_transition"), "Fade");
  // The list of rules stays behind as an empty array; it isn't removed with its last rule.
  EXPECT_EQ(studio_->document_member("corvalith")["transition_matrix"], json::Value::array());

  // Holds a real answer and a sample request against the schema the server itself publishes, so a
  // member added to a record but not to the schema can be noticed.
  const auto doc = testing::served_openapi(base_, session());
  for (const auto& v : testing::check_bodies(doc, {{"NamedTransition", added.text},
                                                   {"NamedTransitionInput", R"({"name":"X","ms":20})"}})) {
    EXPECT_EQ(v, "ok");
  }
}

// A document without a list still offers Fade and Cut. Cut can go, but Fade is then the only one
// left and deleting it is a 409.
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
  // Scene B starts with a choice of its own and the quick list with one entry. The first should
  // disappear under a new rule, the second should survive refused requests.
  open_studio(R"([{"id":"fade_transition","name":"Fade","duration":300,"settings":{}},
                  {"id":"wipe_transition","name":"Wipe","duration":800,"settings":{}}])",
              R"(,"corvalith":{"scene_transitions":{"B":{"kind":"cut_transition","ms":0}},
                 "quick":[{"kind":"fade_transition","ms":300}]})");
  const std::string m = "/studio/engine/transition-matrix";
  const std::string q = "/studio/engine/quick-transitions";
  const std::string pick = "invalid: from, to: pick a From scene, a To scene, or both.";
  // Builds a list of exactly the permitted size. The comma is written before each entry except the
  // first.
  std::string ten = "[";
  for (int i = 0; i < 10; ++i) ten += std::string(i ? "," : "") + R"({"kind":"cut_transition","ms":500})";
  ten += "]";
  // An empty from counts as given and breaks the name rule, while leaving both scenes out gets the
  // "pick" message. A to A with a transition is a 422, yet the same pair without one is accepted,
  // as it only clears. For the eleven-entry list, substr drops the closing bracket of ten so that
  // one more entry can follow.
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
  // Reads the document anew on every call, so the checks after later walks don't see an old copy.
  const auto corvalith = [&] { return studio_->document_member("corvalith"); };
  // A to B was set to Wipe and then to Fade, but there is one rule for it: the same pair is
  // replaced, not added again. The rule for any scene is kept beside it with a null from.
  EXPECT_EQ(corvalith()["transition_matrix"], studio::testing::parse(R"([
    {"from":"A","to":"B","transition":"Fade"},{"from":null,"to":"B","transition":"Wipe"}])"));
  // Both would say how B is entered from any scene, so setting the rule removes the older choice.
  EXPECT_FALSE(corvalith()["scene_transitions"].contains("B"));
  // Still the entry it began with: none of the refused lists was stored in part.
  EXPECT_EQ(corvalith()["quick"], studio::testing::parse(R"([{"kind":"fade_transition","ms":300}])"));
  walk({{"PUT", q, "{\"list\":" + ten + "}", 204, ""}});
  EXPECT_EQ(corvalith()["quick"].size(), 10u);
  // A quick cut keeps the 500 ms it was sent with, unlike a named cut, whose length becomes 0.
  EXPECT_EQ(corvalith()["quick"][0]["ms"], 500);
  // An empty list is a valid request and clears all ten entries.
  walk({{"PUT", q, R"({"list":[]})", 204, ""}});
  EXPECT_EQ(corvalith()["quick"], json::Value::array());
}

// Wipe has two settings so that a test can change softness and see whether luma_image is kept.
const std::string kFadeAndWipe = R"([{"id":"fade_transition","name":"Fade","duration":300,"settings":{}},
  {"id":"wipe_transition","name":"Wipe","duration":800,"settings":{"luma_image":"a.png","softness":0.1}}])";

// Wipe is edited step by step, and each answer shows what the earlier edits left. Its length goes
// from 800 to 20000, stays 20000 through the change to a slide, which names no ms, and becomes 0
// with the change to a cut.
TEST_F(TransitionRoutesTest, AnEditChangesOnlyWhatItNames) {
  open_studio(kFadeAndWipe);
  const std::string w = "/studio/engine/transitions/Wipe";
  const std::string unreadable = "invalid: A field is missing or wrong: ";
  // An unknown name with an empty body is a 404: {} is a valid edit that names nothing, so the
  // request gets as far as the lookup. 1.5 is refused by the reader, since lengths are whole
  // numbers. The two settings steps differ only in whether a new kind is named: without one,
  // members are merged; with one, the old set is dropped.
  walk({
      {"PUT", "/studio/engine/transitions/Nope", "{}", 404,
       "studio_no_transition: There's no transition called \"Nope\"."},
      {"PUT", w, R"({"ms":20001})", 400, "invalid: ms: a transition lasts 0 to 20000 ms."},
      {"PUT", w, R"({"ms":-1})", 400, unreadable},
      {"PUT", w, R"({"ms":1.5})", 400, unreadable},
      {"PUT", w, R"({"kind":"Wipe"})", 400, "invalid: kind: one of the Studio's transitions."},
      {"PUT", w, R"({"settings":[1]})", 400, "invalid: settings: an object of OBS transition settings."},
      // Nothing named, nulls included: the transition as it was.
      {"PUT", w, R"({"ms":null,"kind":null,"settings":null,"default":null})", 200,
       R"({"default":false,"kind":"wipe_transition","ms":800,"name":"Wipe","settings":{"luma_image":"a.png","softness":0.1}})"},
      // Settings alone keep the members they leave out.
      {"PUT", w, R"({"ms":20000,"settings":{"softness":0.5},"default":false})", 200,
       R"({"default":false,"kind":"wipe_transition","ms":20000,"name":"Wipe","settings":{"luma_image":"a.png","softness":0.5}})"},
      // False never takes the default away.
      {"PUT", "/studio/engine/transitions/Fade", R"({"default":false})", 200,
       R"({"default":true,"kind":"fade_transition","ms":300,"name":"Fade","settings":{}})"},
      // With a new kind they replace the old ones.
      {"PUT", w, R"({"kind":"slide_transition","settings":{"direction":"up"}})", 200,
       R"({"default":false,"kind":"slide_transition","ms":20000,"name":"Wipe","settings":{"direction":"up"}})"},
      {"PUT", w, R"({"kind":"cut_transition","default":true})", 200,
       R"({"default":true,"kind":"cut_transition","ms":0,"name":"Wipe","settings":{}})"},
      // A cut takes no time, whatever is asked later.
      {"PUT", w, R"({"ms":500})", 200, R"({"default":true,"kind":"cut_transition","ms":0,"name":"Wipe","settings":{}})"},
  });
  // There is one default, so giving it to Wipe takes it from Fade without an edit to Fade.
  EXPECT_EQ(listed("Wipe")["default"], true);
  EXPECT_EQ(listed("Fade")["default"], false);
  EXPECT_EQ(studio_->document_member("current_transition"), "Wipe");

  const auto doc = testing::served_openapi(base_, session());
  // Needed only for the text of a real answer. The sample patch below carries a null to check that
  // the schema allows one.
  const auto edited = call("PUT", w, R"({"ms":250})");
  for (const auto& v : testing::check_bodies(doc, {{"NamedTransition", edited.text},
                                                   {"NamedTransitionPatch", R"({"ms":250,"kind":null,"settings":{"a":1}})"}})) {
    EXPECT_EQ(v, "ok");
  }
}

TEST_F(TransitionRoutesTest, RenamedTransitionsKeepTheDefaultAndTheirRules) {
  // Fade is both the default and used by a rule, so a rename that missed either reference would
  // show up below.
  open_studio(kFadeAndWipe, R"(,"corvalith":{"transition_matrix":[{"from":"A","to":"B","transition":"Fade"}]})");
  const std::string r = "/studio/engine/transitions/Fade/rename";
  // The taken name and the unknown transition leave everything as it was. Renaming Fade to itself
  // is accepted and not reported as taken. The change to "wipe" must come last, because the path
  // in r names Fade and would no longer find it.
  walk({
      {"POST", r, "{}", 400, "invalid: A field is missing or wrong: "},
      {"POST", r, R"({"name":" Fade "})", 400, kNameRule},
      {"POST", r, R"({"name":")" + std::string(101, 'n') + "\"}", 400, kNameRule},
      {"POST", "/studio/engine/transitions/Nope/rename", R"({"name":"X"})", 404,
       "studio_no_transition: There's no transition called \"Nope\"."},
      {"POST", r, R"({"name":"Wipe"})", 409, "studio_name_taken: There's already a transition called \"Wipe\"."},
      {"POST", r, R"({"name":"Fade"})", 200, R"({"default":true,"kind":"fade_transition","ms":300,"name":"Fade","settings":{}})"},
      // Names are compared exactly: "wipe" is free.
      {"POST", r, R"({"name":"wipe"})", 200, R"({"default":true,"kind":"fade_transition","ms":300,"name":"wipe","settings":{}})"},
  });
  // A renamed transition keeps its place: "wipe" is still first, where Fade was.
  EXPECT_EQ(names(), (std::vector<std::string>{"wipe", "Wipe"}));
  EXPECT_EQ(studio_->document_member("current_transition"), "wipe");
  // The rule refers to the transition by name, so the rename has to rewrite it too.
  EXPECT_EQ(studio_->document_member("corvalith")["transition_matrix"][0]["transition"], "wipe");
  // A rename to its own name is no edit; the real one is undone whole.
  const auto undone = call("POST", "/studio/engine/undo", "{}");
  // The label carries the name from before the rename. One undo is enough to bring back the name,
  // the default and the rule, as the checks below show.
  EXPECT_EQ(undone.body["done"], "Rename transition Fade") << undone.text;
  EXPECT_EQ(names(), (std::vector<std::string>{"Fade", "Wipe"}));
  EXPECT_EQ(listed("Fade")["default"], true);
  EXPECT_EQ(studio_->document_member("corvalith")["transition_matrix"][0]["transition"], "Fade");
}

TEST_F(TransitionRoutesTest, CopiesTakeTheFirstFreeNumber) {
  // Exactly as long as a name may be, so there is no room to add a number to it.
  const std::string hundred(100, 'x');
  // "Fade 3" is there from the start to leave a gap: the first copy of Fade gets 2, and the next
  // must skip 3 and get 4.
  open_studio(R"([{"id":"fade_transition","name":"Fade","duration":300,"settings":{}},
    {"id":"wipe_transition","name":"Fade 3","duration":800,"settings":{}},
    {"id":"slide_transition","name":")" + hundred + R"(","duration":500,"settings":{"direction":"up"}}])");
  const std::string d = "/studio/engine/transitions/Fade/duplicate";
  // Ends in "(" and not in ": ", so the reader's complete message is compared, position included.
  const std::string bad_json = "invalid: The request isn't valid JSON (";
  // No body and a null name both let the studio choose, but "" is a given name and breaks the
  // rule. The 100-letter name is cut to 98 letters so that the space and the 2 bring it back to
  // 100.
  walk({
      // No body at all, and no content type.
      {"POST", d, "", 200, R"({"default":false,"kind":"fade_transition","ms":300,"name":"Fade 2","settings":{}})"},
      {"POST", d, R"({"name":null})", 200, R"({"default":false,"kind":"fade_transition","ms":300,"name":"Fade 4","settings":{}})"},
      {"POST", d, R"({"name":"Mine"})", 200, R"({"default":false,"kind":"fade_transition","ms":300,"name":"Mine","settings":{}})"},
      {"POST", d, R"({"name":"Mine"})", 409, "studio_name_taken: There's already a transition called \"Mine\"."},
      {"POST", d, R"({"name":" Mine 2"})", 400, kNameRule},
      {"POST", d, R"({"name":""})", 400, kNameRule},
      {"POST", d, "{", 400, bad_json + "EOF while parsing an object)."},
      {"POST", d, R"({"name":5})", 400, bad_json + "name: invalid type: integer `5`, expected a string at line 1 column 9)."},
      {"POST", "/studio/engine/transitions/Nope/duplicate", "", 404,
       "studio_no_transition: There's no transition called \"Nope\"."},
      {"POST", "/studio/engine/transitions/" + hundred + "/duplicate", "", 200,
       R"({"default":false,"kind":"slide_transition","ms":500,"name":")" + std::string(98, 'x') +
           R"( 2","settings":{"direction":"up"}})"},
  });
  // Copies are added at the end, not beside the transition they were made from.
  EXPECT_EQ(names(), (std::vector<std::string>{"Fade", "Fade 3", hundred, "Fade 2", "Fade 4", "Mine",
                                               std::string(98, 'x') + " 2"}));
  // Copying the default doesn't move the default to the copy.
  EXPECT_EQ(listed("Fade")["default"], true);
  EXPECT_EQ(call("POST", "/studio/engine/undo", "{}").body["done"], "Duplicate transition " + hundred);
  // Seven names less the one copy that was undone.
  EXPECT_EQ(names().size(), 6u);
}

TEST_F(TransitionRoutesTest, KindSettingsAreWrittenOverTheKinds) {
  open_studio(kFadeAndWipe);
  const std::string k = "/studio/engine/transitions/wipe_transition/settings";
  // A missing settings member is refused, as is "wipe", which isn't a full kind name. The last two
  // steps show a merge: softness becomes 0.9 and luma_image, which wasn't sent, stays.
  walk({
      {"PUT", k, "{}", 400, "invalid: A field is missing or wrong: "},
      {"PUT", "/studio/engine/transitions/wipe/settings", R"({"settings":{}})", 400,
       "invalid: kind: one of the Studio's transitions."},
      {"PUT", k, R"({"settings":{"softness":0.9}})", 204, ""},
      {"GET", k, "", 200, R"({"luma_image":"a.png","softness":0.9})"},
  });
  // Writing to the kind reaches the named transition of that kind, so Wipe shows the same merged
  // settings.
  EXPECT_EQ(listed("Wipe")["settings"], studio::testing::parse(R"({"luma_image":"a.png","softness":0.9})"));
}

// A scene's own transition and an item's, set and cleared, and read back.
class SceneAndItemTransitionTest : public TransitionRoutesTest {
 protected:
  // The base set-up comes first, then its stage is replaced with one that has an item to work on.
  void SetUp() override {
    TransitionRoutesTest::SetUp();
    studio_->with_state([&](studio::StudioState& s) {
      // Two rules lead into A, one from any scene, as it has no "from", and one from B. Setting
      // A's own transition should remove just the first. Red is a source and not a scene, and sits
      // in A as item 1.
      s.stage = studio::testing::stage_of(R"({"current_program_scene":"A","current_scene":"A",
        "scene_order":[{"name":"A"},{"name":"B"}],
        "transitions":[{"id":"fade_transition","name":"Fade","duration":300}],"current_transition":"Fade",
        "corvalith":{"transition_matrix":[{"to":"A","transition":"Fade"},{"from":"B","to":"A","transition":"Fade"}]},
        "sources":[{"id":"scene","versioned_id":"scene","name":"A","settings":{"id_counter":1,
                      "items":[{"name":"Red","id":1,"visible":true}]}},
                   {"id":"scene","versioned_id":"scene","name":"B","settings":{"id_counter":0,"items":[]}},
                   {"id":"color_source","versioned_id":"color_source_v3","name":"Red","settings":{}}]})");
    });
  }
  // Finds a scene in the list as a client would read it, or gives null when there is none of that
  // name.
  json::Value scene_entry(std::string_view name) {
    const auto scenes = call("GET", "/studio/engine/scenes");
    for (const auto& e : scenes.body["scenes"])
      if (e["name"] == name) return e;
    return nullptr;
  }
  // Relies on A being the first source in the document and Red its first item; adding anything
  // before them changes what this returns.
  json::Value item_of_a() { return studio_->document_member("sources")[0]["settings"]["items"][0]; }
};

TEST_F(SceneAndItemTransitionTest, ASceneIsEnteredWithItsOwn) {
  const std::string a = "/studio/engine/scenes/A/transition";
  // {} is a valid body that means clear, so those steps test the scene name alone: a bad name is a
  // 400, an unknown one a 404. Red exists, but as a colour source, so it isn't found as a scene.
  walk({
      {"PUT", a, R"({"transition":{"kind":"Fade","ms":300}})", 400, "invalid: kind: one of the Studio's transitions."},
      {"PUT", a, R"({"transition":{"kind":"wipe_transition","ms":20001}})", 400,
       "invalid: ms: a transition lasts 0 to 20000 ms."},
      {"PUT", a, R"({"transition":{"kind":"wipe_transition"}})", 400, "invalid: A field is missing or wrong: "},
      {"PUT", "/studio/engine/scenes/%20A/transition", "{}", 400, kNameRule},
      {"PUT", "/studio/engine/scenes/Nope/transition", "{}", 404, "studio_no_scene: There's no scene called \"Nope\"."},
      {"PUT", "/studio/engine/scenes/Red/transition", "{}", 404, "studio_no_scene: There's no scene called \"Red\"."},
      {"PUT", a, R"({"transition":{"kind":"wipe_transition","ms":20000}})", 204, ""},
  });
  // Reads back in the same form it was sent, with kind and ms.
  EXPECT_EQ(scene_entry("A")["transition"], studio::testing::parse(R"({"kind":"wipe_transition","ms":20000})"));
  // Only the any-scene rule into A goes.
  EXPECT_EQ(studio_->document_member("corvalith")["transition_matrix"],
            studio::testing::parse(R"([{"from":"B","to":"A","transition":"Fade"}])"));
  // Clears the choice; the list then reports null for this scene.
  walk({{"PUT", a, R"({"transition":null})", 204, ""}});
  EXPECT_EQ(scene_entry("A")["transition"], nullptr);
  // Takes back only the clearing, so the 20000 ms wipe set before it returns.
  EXPECT_EQ(call("POST", "/studio/engine/undo", "{}").body["done"], "Change transition of A");
  EXPECT_EQ(scene_entry("A")["transition"], studio::testing::parse(R"({"kind":"wipe_transition","ms":20000})"));
}

TEST_F(SceneAndItemTransitionTest, AnItemIsShownAndHiddenWithItsOwn) {
  const std::string i = "/studio/engine/scenes/A/items/1/transition";
  // An id that isn't a number is refused from the path; only the status is checked here.
  EXPECT_EQ(call("PUT", "/studio/engine/scenes/A/items/one/transition", R"({"show":true})").status, 400);
  // A body without show fails even though the transition is null and valid. An unknown scene is
  // reported as a missing source on this route, not as a missing scene. The id "+1" is read as 1,
  // so the last step sets the hiding side of the same item.
  walk({
      {"PUT", i, R"({"transition":null})", 400, "invalid: A field is missing or wrong: "},
      {"PUT", i, R"({"show":true,"transition":{"kind":"cut_transition","ms":20001}})", 400,
       "invalid: ms: a transition lasts 0 to 20000 ms."},
      {"PUT", "/studio/engine/scenes/A/items/9/transition", R"({"show":true})", 404,
       "studio_no_source: \"A\" has no item 9."},
      {"PUT", "/studio/engine/scenes/Nope/items/1/transition", R"({"show":true})", 404,
       "studio_no_source: There's no source called \"Nope\"."},
      {"PUT", i, R"({"show":true,"transition":{"kind":"fade_transition","ms":20000}})", 204, ""},
      {"PUT", "/studio/engine/scenes/A/items/+1/transition", R"({"show":false,"transition":{"kind":"corvalith_move","ms":0}})",
       204, ""},
  });
  // The document stores these as id and duration, not as the kind and ms of the request. Each side
  // keeps its own value.
  EXPECT_EQ(item_of_a()["show_transition"], studio::testing::parse(R"({"id":"fade_transition","duration":20000})"));
  EXPECT_EQ(item_of_a()["hide_transition"], studio::testing::parse(R"({"id":"corvalith_move","duration":0})"));
  walk({{"PUT", i, R"({"show":false})", 204, ""}});
  // Clearing leaves an empty object in place rather than removing the member, and the side for
  // showing isn't touched.
  EXPECT_EQ(item_of_a()["hide_transition"], json::Value::object());
  EXPECT_EQ(item_of_a()["show_transition"]["id"], "fade_transition");
  // The label says which side changed and uses the item's source name instead of its id.
  EXPECT_EQ(call("POST", "/studio/engine/undo", "{}").body["done"], "Hide transition of Red");
  EXPECT_EQ(item_of_a()["hide_transition"]["id"], "corvalith_move");
}

// Without the desktop: the body is read first, then the Studio is missed.
TEST_F(CoreRoutesTest, TransitionEditsNeedTheDesktopStudio) {
  // The routes here that carry a body, with one path for each; matrix, quick and create requests
  // aren't in this list.
  const std::vector<std::pair<std::string, std::string>> routes = {
      {"PUT", "/studio/engine/transitions/Fade"},
      {"POST", "/studio/engine/transitions/Fade/rename"},
      {"POST", "/studio/engine/transitions/Fade/duplicate"},
      {"PUT", "/studio/engine/transitions/fade_transition/settings"},
      {"PUT", "/studio/engine/scenes/A/transition"},
      {"PUT", "/studio/engine/scenes/A/items/1/transition"},
  };
  for (const auto& [method, path] : routes) {
    // One body serves them all: name for rename and duplicate, settings for the kind's settings,
    // show for the item. Members a route doesn't know must not make it fail, or the answer would
    // be a 400.
    const auto a = call(method, path, R"({"name":"X","settings":{},"show":true})");
    // A 422 with studio_unavailable means the body was read without error and only the studio was
    // lacking.
    EXPECT_EQ(a.status, 422) << path << " " << a.text;
    EXPECT_EQ(code(a), "studio_unavailable") << path;
  }
}

}  // namespace
}  // namespace corvalith::server
