// The external OBS routes on the real server at 127.0.0.1, called with curl,
// against a small obs-websocket server that speaks OBS's wire format.
#include "server/routes/show/obs_control_routes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/json/json.hpp"
#include "obs/testing/fake_obs.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "store/settings_by_key.hpp"

namespace corvalith::server {
namespace {

using obs::testing::FakeObs;
using obs::testing::FakeReply;

json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

FakeReply answer(const std::string& type, const json::Value& data) {
  if (type == "GetSceneList") {
    return {100, parse(R"({"currentProgramSceneName":"Live","scenes":[{"sceneName":"Intro","sceneIndex":0},
                                                                      {"sceneName":"Live","sceneIndex":1}]})")};
  }
  if (type == "GetSceneItemList") {
    if (data["sceneName"] == "Intro") return {100, parse(R"({"sceneItems":[]})")};
    return {100, parse(R"({"sceneItems":[{"sceneItemId":3,"sourceName":"Cam","inputKind":"v4l2_input"},
                                         {"sceneItemId":4,"sourceName":"Intro","inputKind":null}]})")};
  }
  if (type == "GetSceneItemEnabled") return {100, parse(R"({"sceneItemEnabled":true})")};
  if (type == "GetInputList") return {100, parse(R"({"inputs":[{"inputName":"Mic","unversionedInputKind":"pulse_input_capture"}]})")};
  if (type == "GetStreamStatus") return {100, parse(R"({"outputActive":false})")};
  if (type == "SetCurrentProgramScene" && data["sceneName"] != "Live") return {600};
  return {100, json::Value::object()};
}

class ObsControlRoutesTest : public CoreRoutesTest {
 protected:
  void point_at(std::uint16_t port) {
    ASSERT_TRUE(store::upsert_setting(engine_->store(), "obs",
                                      R"({"host":"127.0.0.1","port":)" + std::to_string(port) + R"(,"manual":true})"));
  }
};

TEST_F(ObsControlRoutesTest, ReadsAndChangesGoToOBSOneRequestEach) {
  FakeObs obs(answer);
  point_at(obs.port());
  const auto scenes = call("GET", "/obs/scenes");
  ASSERT_EQ(scenes.status, 200) << scenes.text;
  EXPECT_EQ(scenes.body, parse(R"({"current":"Live","scenes":[
      {"name":"Live","items":[{"id":3,"source":"Cam","enabled":true,"kind":"v4l2_input"},
                              {"id":4,"source":"Intro","enabled":true,"kind":null}]},
      {"name":"Intro","items":[]}]})"));
  EXPECT_EQ(call("GET", "/obs/inputs").body, parse(R"([{"name":"Mic","kind":"pulse_input_capture"}])"));
  EXPECT_EQ(call("GET", "/obs/stream").body, parse(R"({"streaming":false})"));

  struct Case {
    const char* path;
    const char* body;
    int status;
    const char* request;  // what OBS was sent, or empty for nothing
    const char* data;
  };
  const Case cases[] = {
      {"/obs/scene", R"({"scene":"Live"})", 204, "SetCurrentProgramScene", R"({"sceneName":"Live"})"},
      {"/obs/scene", R"({"scene":" Live "})", 422, "SetCurrentProgramScene", R"({"sceneName":" Live "})"},
      {"/obs/scene", R"({"scene":""})", 400, "", ""},
      {"/obs/scene", R"({"scene":"a\tb"})", 400, "", ""},
      {"/obs/input/mute", R"({"input":"Mic","muted":true})", 204, "SetInputMute", R"({"inputMuted":true,"inputName":"Mic"})"},
      {"/obs/input/mute", R"({"input":"Mic","muted":"yes"})", 400, "", ""},
      {"/obs/source", R"({"scene":"Live","item_id":3,"visible":false})", 204, "SetSceneItemEnabled",
       R"({"sceneItemEnabled":false,"sceneItemId":3,"sceneName":"Live"})"},
      {"/obs/source", R"({"scene":"Live","item_id":"3","visible":false})", 400, "", ""},
      {"/obs/source", R"({"scene":"Live","item_id":3})", 400, "", ""},
  };
  for (const auto& c : cases) {
    const auto before = obs.requests().size();
    const auto got = call("POST", c.path, c.body);
    EXPECT_EQ(got.status, c.status) << c.path << " " << c.body << " " << got.text;
    const auto types = obs.requests();
    const auto data = obs.request_data();
    std::string sent;
    std::string sent_data;
    for (std::size_t i = before; i < types.size(); ++i) {
      if (types[i].rfind("Set", 0) == 0) {
        sent = types[i];
        sent_data = json::value_to_text(data[i]);
      }
    }
    EXPECT_EQ(sent, c.request) << c.path << " " << c.body;
    if (*c.data != 0) {
      EXPECT_EQ(sent_data, c.data) << c.path << " " << c.body;
    }
  }
  const auto missing = call("POST", "/obs/scene", std::string(R"({"scene":")") + std::string(100, 'x') + "\"}");
  EXPECT_EQ(missing.status, 422);
  EXPECT_EQ(missing.body["error"]["code"], "obs_refused");
  EXPECT_EQ(missing.body["error"]["message"],
            "OBS answered with an error: OBS has no scene called \"" + std::string(80, 'x') + "\".");
}

TEST_F(ObsControlRoutesTest, WithoutOBSEveryRouteSaysItIsntRunning) {
  std::uint16_t port = 0;
  {
    FakeObs gone(answer);
    port = gone.port();
  }
  point_at(port);
  for (const auto& [method, path, body] : {std::tuple{"GET", "/obs/scenes", ""}, std::tuple{"GET", "/obs/inputs", ""},
                                           std::tuple{"POST", "/obs/scene", R"({"scene":"Live"})"},
                                           std::tuple{"POST", "/obs/source", R"({"scene":"Live","item_id":3,"visible":true})"}}) {
    const auto got = call(method, path, body);
    EXPECT_EQ(got.status, 422) << path;
    EXPECT_EQ(got.body["error"]["code"], "obs_unreachable") << path;
  }
}

}  // namespace
}  // namespace corvalith::server
