/*
 * Sends tables of requests through the real server and compares status and error text, then reads
 * the Studio's document to see what changed. Tests begin with the Studio stopped, which lets them
 * tell checks on the request from refusals by the Studio; open_studio then supplies two empty
 * scenes, Intro on air and Live. Steps in a table build on one another, so their order matters.
 * Studio Mode's options and quick transition, the swap and the audio channels are exercised here
 * as well.
 */
#include "server/routes/studio/scenes/switch_routes.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/routes/studio/state_studio_fixture.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::server {
namespace {

struct Step {
  std::string method, path, body;
  int status;
  std::string answer;  // "" for 204, else "code: message"
};

class SwitchRoutesTest : public testing::StateStudioRoutesTest {
 protected:
  // Failures are EXPECTs, so a bad step is reported and the walk goes on; later steps may then
  // fail because of it.
  void walk(const std::vector<Step>& steps) {
    for (const auto& s : steps) {
      const auto a = call(s.method, s.path, s.body);
      EXPECT_EQ(a.status, s.status) << s.method << " " << s.path << " " << s.body << " -> " << a.text;
      // An error body is folded into one "code: message" line; anything else is compared as raw
      // text, which is empty for a 204.
      const std::string got = a.body.is_object() && a.body.contains("error")
                                  ? code(a) + ": " + message(a)
                                  : a.text;
      // An expected answer such as "studio_last_scene: " fixes the code alone and leaves the
      // message free.
      if (s.answer.ends_with(": ")) {
        EXPECT_TRUE(got.starts_with(s.answer)) << s.path << " " << s.body << " -> " << got;
      } else {
        EXPECT_EQ(got, s.answer) << s.method << " " << s.path << " " << s.body;
      }
    }
  }
  // Studio Mode is off in this stage, so the tests that need it must turn it on first.
  void open_studio() {
    studio_->with_state([](studio::StudioState& s) {
      s.stage = studio::testing::stage_of(R"({"current_program_scene":"Intro","current_scene":"Intro",
        "scene_order":[{"name":"Intro"},{"name":"Live"}],"sources":[
        {"id":"scene","versioned_id":"scene","name":"Intro","settings":{"id_counter":0,"items":[]}},
        {"id":"scene","versioned_id":"scene","name":"Live","settings":{"id_counter":0,"items":[]}}]})");
    });
  }
  json::Value member(std::string_view name) { return studio_->document_member(name); }
};

const std::string kNameRule = "invalid: name: 1 to 100 letters on one line.";

TEST_F(SwitchRoutesTest, ChecksComeFirstThenTheClosedStudioSaysSo) {
  // One letter over the limit of 100.
  const std::string long_name(101, 's');
  // Bad names and unreadable bodies are refused although the Studio is stopped. The last three
  // rows are well formed and get past those checks; the second of them also shows that the extra
  // "x" is ignored. The pause reports on the recording instead of the Studio.
  walk({
      {"POST", "/studio/engine/scenes/%20Live/current", "", 400, kNameRule},
      {"POST", "/studio/engine/scenes/" + long_name + "/current", "", 400, kNameRule},
      {"DELETE", "/studio/engine/scenes/Live%09", "", 400, kNameRule},
      {"PUT", "/studio/engine/studio-mode/preview", R"({"scene":""})", 400, kNameRule},
      {"PUT", "/studio/engine/studio-mode", R"({"on":"yes"})", 400, "invalid: A field is missing or wrong: "},
      {"PUT", "/studio/engine/studio-mode", "{}", 400, "invalid: A field is missing or wrong: "},
      {"PUT", "/studio/engine/studio-mode/preview", R"({"scene":5})", 400, "invalid: A field is missing or wrong: "},
      {"POST", "/studio/engine/record/pause", R"({"x":1})", 400, "invalid: A field is missing or wrong: "},
      {"POST", "/studio/engine/scenes/Live/current", "", 409, "studio_stopped: Start the Studio first."},
      {"PUT", "/studio/engine/studio-mode", R"({"on":true,"x":1})", 409, "studio_stopped: Start the Studio first."},
      {"POST", "/studio/engine/record/pause", R"({"on":true})", 422, "studio_failed: Nothing is recording."},
  });
}

TEST_F(SwitchRoutesTest, TheProgramStudioModeAndScenesChangeAsAsked) {
  open_studio();
  walk({
      {"POST", "/studio/engine/scenes/Nope/current", "", 404, "studio_no_scene: There's no scene called \"Nope\"."},
      {"POST", "/studio/engine/scenes/Live/current", "", 204, ""},
  });
  // With Studio Mode off there is no separate preview, so program and current scene move together.
  EXPECT_EQ(member("current_program_scene"), "Live");
  EXPECT_EQ(member("current_scene"), "Live");
  // The first two rows fix the order of the checks: an unknown scene is 404 even while Studio Mode
  // is off, and a known one then gets 422. The array [true] is read as {"on":true}.
  walk({
      {"PUT", "/studio/engine/studio-mode/preview", R"({"scene":"Nope"})", 404,
       "studio_no_scene: There's no scene called \"Nope\"."},
      {"PUT", "/studio/engine/studio-mode/preview", R"({"scene":"Intro"})", 422, "studio_failed: Studio Mode is off."},
      {"PUT", "/studio/engine/studio-mode", R"([true])", 204, ""},
      {"PUT", "/studio/engine/studio-mode/preview", R"({"scene":"Intro"})", 204, ""},
  });
  // From here the two members differ: current_scene is the preview, and current_program_scene
  // stays on air.
  EXPECT_EQ(member("current_scene"), "Intro");
  EXPECT_EQ(member("current_program_scene"), "Live");
  // A switch while Studio Mode is on leaves the preview where it was.
  walk({{"POST", "/studio/engine/scenes/Intro/current", "", 204, ""}});
  EXPECT_EQ(member("current_program_scene"), "Intro");
  // Had the switch exchanged the two, the preview would now be Live.
  EXPECT_EQ(member("current_scene"), "Intro");
  // Intro is on air when it is removed, so the Studio has to choose another program scene.
  walk({
      {"PUT", "/studio/engine/studio-mode", R"({"on":false})", 204, ""},
      {"DELETE", "/studio/engine/scenes/Nope", "", 404, "studio_no_scene: There's no scene called \"Nope\"."},
      {"DELETE", "/studio/engine/scenes/Intro", "", 204, ""},
  });
  EXPECT_EQ(member("current_program_scene"), "Live") << "the first remaining scene goes on air";
  // Live is the last scene left, and that one can't be removed.
  walk({{"DELETE", "/studio/engine/scenes/Live", "", 409, "studio_last_scene: "}});
}

TEST_F(SwitchRoutesTest, StudioModeOptionsAndTheQuickTransitionAreCheckedBeforeTheStudio) {
  const std::string field = "invalid: A field is missing or wrong: ";
  // The lengths probe both limits: 4294967296 is one more than 32 bits hold and fails in reading,
  // 20001 reads but is out of range, and 20000 passes and meets the stopped Studio. The first row
  // lacks double_click. A null quick is a valid body, so it gets as far as the Studio too.
  walk({
      {"PUT", "/studio/engine/studio-mode/options", R"({"swap":true,"duplicate_scene":true,"duplicate_sources":false})",
       400, field},
      {"PUT", "/studio/engine/studio-mode/options", R"({"swap":1,"duplicate_scene":true,"duplicate_sources":false,"double_click":false})",
       400, field},
      {"POST", "/studio/engine/studio-mode/transition", R"({"quick":{"kind":"fade_transition","ms":-1}})", 400, field},
      {"POST", "/studio/engine/studio-mode/transition", R"({"quick":{"kind":"fade_transition","ms":1.5}})", 400, field},
      {"POST", "/studio/engine/studio-mode/transition", R"({"quick":{"kind":"fade_transition","ms":4294967296}})", 400, field},
      {"POST", "/studio/engine/studio-mode/transition", R"({"quick":{"kind":"spin","ms":300}})", 400,
       "invalid: kind: one of the Studio's transitions."},
      {"POST", "/studio/engine/studio-mode/transition", R"({"quick":{"kind":"fade_transition","ms":20001}})", 400,
       "invalid: ms: a transition lasts 0 to 20000 ms."},
      {"POST", "/studio/engine/studio-mode/transition", R"({"quick":{"kind":"cut_transition","ms":20000}})", 409,
       "studio_stopped: Start the Studio first."},
      {"POST", "/studio/engine/studio-mode/transition", R"({"quick":null})", 409, "studio_stopped: Start the Studio first."},
  });
  // The options are kept with the collection and read back with its state.
  open_studio();
  // Read by position: swap, duplicate_scene, duplicate_sources, double_click.
  const auto options = call("PUT", "/studio/engine/studio-mode/options",
                            R"([false,true,true,false])");
  EXPECT_EQ(options.status, 204) << options.text;
  // Reads back through the scenes list, which proves the options were stored and not just
  // accepted.
  const auto state = call("GET", "/studio/engine/scenes");
  EXPECT_EQ(state.body["studio_options"],
            (json::Value{{"swap", false}, {"duplicate_scene", true}, {"duplicate_sources", true}, {"double_click", false}}))
      << state.text;
  // The take reaches the Studio, which has no preview to take while Studio Mode is off.
  const auto transition = call("POST", "/studio/engine/studio-mode/transition", "{}");
  EXPECT_EQ(transition.status, 422) << transition.text;
  EXPECT_EQ(code(transition), "studio_failed");
  EXPECT_NE(transition.text.find("Studio Mode is off."), std::string::npos) << transition.text;
}

TEST_F(SwitchRoutesTest, KeysByScopeAndNoDevice) {
  using enum core::ApiKeyScope;
  const auto read_only = api_key({ReadOnly});
  const auto control = api_key({StudioControl});
  // These rows lend only their method, path and body; the expected statuses are in the loop.
  for (const Step& s : std::vector<Step>{{"POST", "/studio/engine/scenes/Live/current", "", 0, ""},
                                         {"PUT", "/studio/engine/studio-mode", R"({"on":true})", 0, ""},
                                         {"POST", "/studio/engine/record/pause", R"({"on":true})", 0, ""}}) {
    EXPECT_EQ(call(s.method, s.path, s.body, read_only).status, 403) << s.path;
    // The Studio is never opened here, so the control key can't expect success. Any status but 403
    // shows that the key was let through to the route.
    EXPECT_NE(call(s.method, s.path, s.body, control).status, 403) << s.path;
    EXPECT_EQ(remote_owner_call(s.method, s.path, s.body).first, 403u) << s.path;
  }
}

TEST_F(SwitchRoutesTest, TheSwapTakesThePreviewAndTheChannelsFillAndEmpty) {
  open_studio();
  // The swap is refused until Studio Mode is on; then Live, set as preview, must end up on air in
  // place of Intro.
  walk({
      {"POST", "/studio/engine/studio-mode/swap", "", 422, "studio_failed: Studio Mode is off."},
      {"PUT", "/studio/engine/studio-mode", R"({"on":true})", 204, ""},
      {"PUT", "/studio/engine/studio-mode/preview", R"({"scene":"Live"})", 204, ""},
      {"POST", "/studio/engine/studio-mode/swap", "", 204, ""},
  });
  EXPECT_EQ(member("current_program_scene"), "Live");

  // Channel 3 is the document's AuxAudioDevice1. With global_vertical false the source is heard in
  // the main picture but not in the vertical one.
  walk({{"PUT", "/studio/engine/channels/3", R"({"kind":"pulse_input_capture","name":"Mic","global_vertical":false})", 204,
         ""}});
  const auto mic = member("AuxAudioDevice1");
  EXPECT_EQ(mic["name"], "Mic");
  EXPECT_EQ(mic["corvalith_everywhere"], (json::Value{{"main", true}, {"vertical", false}})) << mic;
  // Channel 4 can't take "Mic" while channel 3 holds that name. Removing the channel from the
  // vertical canvas, where it wasn't heard, must succeed and leave the source alone.
  walk({
      {"PUT", "/studio/engine/channels/4", R"({"kind":"pulse_input_capture","name":"Mic"})", 409, "studio_name_taken: "},
      {"DELETE", "/studio/engine/channels/3?canvas=vertical", "", 204, ""},
  });
  EXPECT_EQ(member("AuxAudioDevice1")["name"], "Mic") << "still heard in the main picture";
  // Main was the last canvas that used the source, so this removal empties the channel.
  walk({{"DELETE", "/studio/engine/channels/3?canvas=main", "", 204, ""}});
  EXPECT_TRUE(member("AuxAudioDevice1").is_null()) << "heard nowhere, it goes";
}

}  // namespace
}  // namespace corvalith::server
