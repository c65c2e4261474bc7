// The collection's transition set by kind and length through the real server:
// which transition is reused or made, and the refusals before and in the Studio.
#include "server/routes/studio/scenes/studio_mode_routes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/routes/studio/state_studio_fixture.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::server {
namespace {

// Runs against a Studio whose state the tests can set and read; it counts as stopped until
// open_studio gives it a stage.
class TransitionRouteTest : public testing::StateStudioRoutesTest {
 protected:
  void open_studio() {
    studio_->with_state([](studio::StudioState& s) {
      // Seeded to make the choice of transition visible: two fades, of which "Fade" is current,
      // and a third fade that bears the name slide_transition, so a new slide can't take that
      // name. The slide's kept settings sit apart, under "corvalith".
      s.stage = studio::testing::stage_of(R"({"current_program_scene":"Main","current_scene":"Main",
        "scene_order":[{"name":"Main"}],
        "sources":[{"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":0,"items":[]}}],
        "current_transition":"Fade","transition_duration":300,
        "transitions":[{"id":"fade_transition","name":"Fade","duration":300,"settings":{}},
                       {"id":"fade_transition","name":"Soft","duration":900,"settings":{}},
                       {"id":"fade_transition","name":"slide_transition","duration":300,"settings":{}}],
        "corvalith":{"transition_settings":{"slide_transition":{"direction":"up"}}}})");
    });
  }
  // Goes through the server, so access checks, body reading and the Studio's own checks all take
  // part.
  Answer put(const std::string& body) { return call("PUT", "/studio/engine/transition", body); }
  // (name, kind, duration) of each listed transition.
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    for (const auto& t : studio_->document_member("transitions")) {
      out.push_back(t["name"].get<std::string>() + "/" + t["id"].get<std::string>() + "/" +
                    std::to_string(t["duration"].get<std::int64_t>()));
    }
    return out;
  }
};

TEST_F(TransitionRouteTest, TheCurrentOneIsReusedOrOneOfTheKindMade) {
  open_studio();
  // The current fade keeps its place and takes the length; no other fade is made.
  ASSERT_EQ(put(R"({"kind":"fade_transition","ms":20000})").status, 204);
  // Only the first entry went from 300 to 20000, the longest length allowed; "Soft", a fade as
  // well, keeps its 900.
  EXPECT_EQ(listed(), (std::vector<std::string>{"Fade/fade_transition/20000", "Soft/fade_transition/900",
                                                "slide_transition/fade_transition/300"}));
  EXPECT_EQ(studio_->document_member("transition_duration"), 20000);

  // A cut lasts 0 whatever was asked.
  ASSERT_EQ(put(R"({"kind":"cut_transition","ms":500})").status, 204);
  // No cut was in the collection, so one is made here, the fourth entry.
  EXPECT_EQ(studio_->document_member("current_transition"), "Cut");
  EXPECT_EQ(studio_->document_member("transition_duration"), 0);

  // The kind's own name is held by a fade: the new slide is "slide_transition 2",
  // with the settings the collection keeps for slides; the array form is read too.
  ASSERT_EQ(put(R"(["slide_transition",700])").status, 204);
  EXPECT_EQ(studio_->document_member("current_transition"), "slide_transition 2");
  const auto all = studio_->document_member("transitions");
  // Three seeded, plus the cut and the slide: the slide is last, at index 4.
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[4]["id"], "slide_transition");
  EXPECT_EQ(all[4]["duration"], 700);
  EXPECT_EQ(all[4]["settings"], studio::testing::parse(R"({"direction":"up"})"));
}

// The first walk runs with the Studio stopped. Its last row is a good body and gets 409, which
// shows that the 400s above it were decided without a running Studio.
TEST_F(TransitionRouteTest, RefusedBeforeTheStudioOrByIt) {
  struct Case {
    std::string body;
    int status;
    std::string said;  // ends in ": " when only its start is fixed
  };
  const auto walk = [&](const std::vector<Case>& cases) {
    for (const auto& k : cases) {
      const auto a = put(k.body);
      EXPECT_EQ(a.status, k.status) << k.body << " " << a.text;
      const std::string got = code(a) + ": " + message(a);
      // An expected text ending in ": " is compared as a prefix, since the detail after it comes
      // from the JSON reader; the others must match in full.
      if (k.said.ends_with(": ")) {
        EXPECT_TRUE(got.starts_with(k.said)) << k.body << " -> " << got;
      } else {
        EXPECT_EQ(got, k.said) << k.body;
      }
    }
  };
  const std::string unreadable = "invalid: A field is missing or wrong: ";
  walk({
      {R"({"kind":"fade_transition","ms":20001})", 400, "invalid: ms: a transition lasts 0 to 20000 ms."},
      {R"({"kind":"fade_transition","ms":-1})", 400, unreadable},
      {R"({"kind":"fade_transition","ms":1.5})", 400, unreadable},
      {R"({"kind":"Fade"})", 400, unreadable},
      {R"({"kind":"fade transition","ms":300})", 400, "invalid: kind: an OBS source or filter id, like color_source."},
      {R"({"kind":"","ms":300})", 400, "invalid: kind: an OBS source or filter id, like color_source."},
      {R"({"kind":"fade_transition","ms":300})", 409, "studio_stopped: Start the Studio first."},
  });
  open_studio();
  // "Fade" is the name of a transition, not a kind. It has the form of an id, so it passes the
  // first check and the open Studio refuses it with 422. Earlier the same word got 400 because ms
  // was missing.
  walk({{R"({"kind":"Fade","ms":300})", 422, "studio_failed: Unknown transition kind \"Fade\"."}});
  // A refused kind must leave no trace: still three transitions and the seeded 300 ms.
  EXPECT_EQ(listed().size(), 3u);
  EXPECT_EQ(studio_->document_member("transition_duration"), 300);
}

TEST_F(TransitionRouteTest, AStudioControlKeyMayANoDeviceMayNot) {
  open_studio();
  const std::string body = R"({"kind":"fade_transition","ms":400})";
  // The read-only key and the remote owner go first, so the 300 checked after them proves that
  // neither call changed the length from the seeded value. The same body with the control key then
  // sets 400.
  EXPECT_EQ(call("PUT", "/studio/engine/transition", body, api_key({core::ApiKeyScope::ReadOnly})).status, 403);
  EXPECT_EQ(remote_owner_call("PUT", "/studio/engine/transition", body).first, 403u);
  EXPECT_EQ(studio_->document_member("transition_duration"), 300);
  EXPECT_EQ(call("PUT", "/studio/engine/transition", body, api_key({core::ApiKeyScope::StudioControl})).status, 204);
  EXPECT_EQ(studio_->document_member("transition_duration"), 400);
}

}  // namespace
}  // namespace corvalith::server
