// The pre-flight routes on the real server at 127.0.0.1, called with curl,
// against a Studio on a real scene collection.
#include "server/routes/show/preflight_routes.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/json/json.hpp"
#include "engine/studio/studio_tools.hpp"
#include "engine/studio_host/studio_commands.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "obs/testing/fake_obs.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "show/testing/rig_testing.hpp"
#include "store/settings_by_key.hpp"

namespace corvalith::server {
namespace {

// The camera is hidden in Live and the microphone is muted, so there is something to mend for both
// the show and the unmute fix.
constexpr std::string_view kCollection = R"j({"sources":[
  {"id":"v4l2_input","name":"Cam"},
  {"id":"pulse_input_capture","name":"Mic","muted":true},
  {"id":"scene","name":"Live","settings":{"items":[{"id":1,"name":"Cam","visible":false},{"id":2,"name":"Mic","visible":true}]}}],
  "current_program_scene":"Live","current_scene":"Live",
  "transitions":[],"current_transition":"Cut"})j";

class PreflightRoutesTest : public CoreRoutesTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, as the lines below need its engine_.
    CoreRoutesTest::SetUp();
    // Never an OBS of this machine.
    std::uint16_t port = 0;
    {
      // Takes a port and gives it up again at the end of the block, so the saved settings point to
      // where nothing listens.
      obs::testing::FakeObs gone([](const std::string&, const json::Value&) { return obs::testing::FakeReply{}; });
      port = gone.port();
    }
    ASSERT_TRUE(store::upsert_setting(engine_->store(), "obs",
                                      R"({"host":"127.0.0.1","port":)" + std::to_string(port) + R"(,"manual":true})"));
    core::ShowConfig c;
    c.discord = false;
    // These names have to match the collection's scene and source, or the checklist would have no
    // "cam:Cam" row about Live.
    c.live_scene = "Live";
    c.cam_sources = {"Cam"};
    engine_->studio().set_show(c);
  }
  // Asks the Studio itself and not the checklist, so a fix is judged by what it changed. A failed
  // read fails the test and returns false, without touching the missing value.
  bool mic_muted() {
    auto reading = engine::run_studio_command(*engine_, studio::command::SourceAudio{"Mic"});
    auto audio = run(std::move(reading));
    EXPECT_TRUE(audio.has_value());
    return audio && (*audio)["muted"] == true;
  }
};

TEST_F(PreflightRoutesTest, WithoutAProducerTheChecklistSaysSoAndEveryFixIsRefused) {
  const auto list = call("GET", "/show/preflight");
  ASSERT_EQ(list.status, 200) << list.text;
  EXPECT_EQ(list.body["ready"], false);
  EXPECT_EQ(list.body["checks"][0]["id"], "obs");
  EXPECT_EQ(list.body["checks"][0]["status"], "fail");
  // Compared as text because a parsed body wouldn't show the order of the members.
  EXPECT_TRUE(list.text.starts_with(R"({"checks":[{"id":"obs","label":"Studio","status":"fail",)")) << list.text;
  // The producer is looked for before the action is read.
  for (const char* body : {R"({"action":"nonsense"})", R"({"action":"unmute:Mic"})"}) {
    const auto refused = call("POST", "/show/preflight/fix", body);
    EXPECT_EQ(refused.status, 409) << body;
    EXPECT_EQ(code(refused), "studio_stopped") << body;
    EXPECT_EQ(message(refused), "Studio isn't started.") << body;
  }
}

TEST_F(PreflightRoutesTest, FixesChangeTheStudioAndAnswerTheNewChecklist) {
  // From here on a Studio is running on the collection, so fixes have something to act on.
  engine::set_studio_host(*engine_, std::make_shared<show::testing::StageHost>(kCollection));
  const auto before = call("GET", "/show/preflight");
  ASSERT_EQ(before.status, 200) << before.text;
  // The row's href is the full text a fix accepts. The test sends exactly this one back further
  // down.
  EXPECT_NE(before.text.find(R"({"id":"cam:Cam","label":"Cam","status":"warn","detail":"Hidden in \"Live\".",)"
                             R"("fix":{"label":"Show it","href":"action:show:Live/Cam"}})"),
            std::string::npos)
      << before.text;

  struct Refusal {
    const char* action;
    const char* message;
  };
  // Each row fails at a different point: no slash after the scene, a source the scene doesn't
  // have, the wrong case, and a prefix given twice. The second message comes from the rig and
  // shows the "action: " put in front of it.
  const Refusal refusals[] = {
      {"show:Live", "action: use show:<scene>/<source>."},
      {"action:show:Live/Nowhere", "action: \"Nowhere\" isn't in \"Live\"."},
      {"Unmute:Mic", "action: unmute:<input>, show:<scene>/<source> or start_replay_buffer."},
      {"action:action:unmute:Mic", "action: unmute:<input>, show:<scene>/<source> or start_replay_buffer."},
  };
  for (const auto& r : refusals) {
    const auto refused = call("POST", "/show/preflight/fix", std::string(R"({"action":")") + r.action + "\"}");
    EXPECT_EQ(refused.status, 400) << r.action;
    EXPECT_EQ(code(refused), "invalid") << r.action;
    EXPECT_EQ(message(refused), r.message) << r.action;
  }
  // None of the refusals above may have unmuted the microphone, although two of them name it.
  EXPECT_TRUE(mic_muted());

  const auto shown = call("POST", "/show/preflight/fix", R"({"action":"action:show:Live/Cam"})");
  ASSERT_EQ(shown.status, 200) << shown.text;
  // Once the camera is shown, the same row turns to ok and offers no fix any more.
  EXPECT_NE(shown.text.find(R"({"id":"cam:Cam","label":"Cam","status":"ok","detail":"Shown in \"Live\".","fix":null})"),
            std::string::npos)
      << shown.text;

  // Sent without the "action:" prefix and with an unknown member, both of which are accepted.
  const auto unmuted = call("POST", "/show/preflight/fix", R"({"action":"unmute:Mic","extra":1})");
  ASSERT_EQ(unmuted.status, 200) << unmuted.text;
  EXPECT_FALSE(mic_muted());
  // A number isn't turned into text, so the body is refused before the producer is looked for.
  EXPECT_EQ(call("POST", "/show/preflight/fix", R"({"action":5})").status, 400);
}

// On OBS each fix is one obs-websocket request; a replay buffer already
// running counts as started.
TEST_F(PreflightRoutesTest, FixesOnObs) {
  // The return type is written out because the bodies return braced lists, from which a lambda
  // can't deduce one.
  obs::testing::FakeObs obs([](const std::string& type, const json::Value&) -> obs::testing::FakeReply {
    if (type == "GetSceneList") {
      return {100, json::parse_value(R"({"currentProgramSceneName":"Live","scenes":[{"sceneName":"Live","sceneIndex":0}]})")
                       .value()};
    }
    if (type == "GetSceneItemList") {
      // The action names the source "Cam", but OBS changes items by number. The 2 given here has
      // to turn up again in the SetSceneItemEnabled request.
      return {100, json::parse_value(R"({"sceneItems":[{"sceneItemId":2,"sourceName":"Cam","inputKind":"v4l2_input"}]})")
                       .value()};
    }
    // 500 says that the output is already running. The fix still has to answer 200.
    if (type == "StartReplayBuffer") return {500};
    return {100, json::Value::object()};
  });
  // Replaces the closed port from the set-up. No Studio host is set in this test, so this OBS is
  // what the fixes act on.
  ASSERT_TRUE(store::upsert_setting(engine_->store(), "obs",
                                    R"({"host":"127.0.0.1","port":)" + std::to_string(obs.port()) + R"(,"manual":true})"));
  struct Fix {
    const char* action;
    const char* request;
    const char* data;  // the request's data, or empty
  };
  const Fix fixes[] = {
      {"action:unmute:Mic", "SetInputMute", R"({"inputMuted":false,"inputName":"Mic"})"},
      {"show:Live/Cam", "SetSceneItemEnabled", R"({"sceneItemEnabled":true,"sceneItemId":2,"sceneName":"Live"})"},
      {"start_replay_buffer", "StartReplayBuffer", ""},
  };
  for (const auto& f : fixes) {
    const auto before = obs.requests().size();
    const auto fixed = call("POST", "/show/preflight/fix", std::string(R"({"action":")") + f.action + "\"}");
    ASSERT_EQ(fixed.status, 200) << f.action << " " << fixed.text;
    // The first row is labelled "Studio" when no producer runs. "OBS" shows that the new checklist
    // was built on the external one.
    EXPECT_EQ(fixed.body["checks"][0]["label"], "OBS") << f.action;
    const auto types = obs.requests();
    const auto data = obs.request_data();
    bool sent = false;
    for (std::size_t i = before; i < types.size(); ++i) {
      // Reads made for the fix or for the new checklist are passed over, and only the request that
      // makes the change is compared.
      if (types[i] != f.request) continue;
      sent = true;
      // Without expected data, as for the replay buffer, it is enough that the request was sent.
      if (*f.data != 0) {
        EXPECT_EQ(json::value_to_text(data[i]), f.data) << f.action;
      }
    }
    EXPECT_TRUE(sent) << f.action;
  }
}

}  // namespace
}  // namespace corvalith::server
