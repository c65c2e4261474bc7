// The external OBS routes on the real server at 127.0.0.1, called with curl,
// against a small obs-websocket server that speaks OBS's wire format.
#include "server/routes/show/obs_control_routes.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "base/json/json.hpp"
#include "obs/testing/fake_obs.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "store/settings_by_key.hpp"

namespace corvalith::server {
namespace {

using obs::testing::FakeObs;
using obs::testing::FakeReply;

// Unwraps the result without a check, so the text given here has to be valid JSON.
json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

// Plays OBS's side from a fixed script. The first number of a FakeReply is the obs-websocket
// status code, where 100 means success, and a reply with the code alone carries no data. A request
// type not named here falls through to 100 with an empty object, which is how SetInputMute and
// SetSceneItemEnabled succeed.
FakeReply answer(const std::string& type, const json::Value& data) {
  // OBS numbers its scenes from the bottom of its list, so Intro at 0 and Live at 1 have to come
  // out of the route as Live, then Intro.
  if (type == "GetSceneList") {
    return {100, parse(R"({"currentProgramSceneName":"Live","scenes":[{"sceneName":"Intro","sceneIndex":0},
                                                                      {"sceneName":"Live","sceneIndex":1}]})")};
  }
  // Live holds an item that is itself the scene Intro. Such an item has no input kind, and the
  // null has to reach the page as null.
  if (type == "GetSceneItemList") {
    if (data["sceneName"] == "Intro") return {100, parse(R"({"sceneItems":[]})")};
    return {100, parse(R"({"sceneItems":[{"sceneItemId":3,"sourceName":"Cam","inputKind":"v4l2_input"},
                                         {"sceneItemId":4,"sourceName":"Intro","inputKind":null}]})")};
  }
  if (type == "GetSceneItemEnabled") return {100, parse(R"({"sceneItemEnabled":true})")};
  if (type == "GetInputList") return {100, parse(R"({"inputs":[{"inputName":"Mic","unversionedInputKind":"pulse_input_capture"}]})")};
  if (type == "GetStreamStatus") return {100, parse(R"({"outputActive":false})")};
  // Code 600 is obs-websocket's answer for a resource that isn't found. The name is compared
  // exactly, so " Live " with its blanks is refused too.
  if (type == "SetCurrentProgramScene" && data["sceneName"] != "Live") return {600};
  return {100, json::Value::object()};
}

class ObsControlRoutesTest : public CoreRoutesTest {
 protected:
  // Saves the OBS settings the routes read on their next request, so a test can call this again
  // halfway to move from a running OBS to a closed port. A failed ASSERT leaves only this helper,
  // not the test that called it.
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
  // The item list of the fake OBS doesn't say whether an item is shown. The enabled members are
  // filled from GetSceneItemEnabled.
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
  // A 400 row is refused before any change is sent, so its request is empty. The " Live " row
  // shows that blanks around a name aren't trimmed: OBS gets the name as written, and its refusal
  // becomes a 422. An item_id of "3" is refused, as a string isn't taken for a number.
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
    // The fake OBS keeps its requests for the whole test, so this case's own begin at this index.
    const auto before = obs.requests().size();
    const auto got = call("POST", c.path, c.body);
    EXPECT_EQ(got.status, c.status) << c.path << " " << c.body << " " << got.text;
    const auto types = obs.requests();
    const auto data = obs.request_data();
    std::string sent;
    std::string sent_data;
    // Only requests that begin with "Set" count, so a read made along the way doesn't disturb the
    // comparison. If there were several changes, the last one would be compared. With none, sent
    // stays empty, which is what the refused rows expect.
    for (std::size_t i = before; i < types.size(); ++i) {
      if (types[i].rfind("Set", 0) == 0) {
        sent = types[i];
        // The data is compared as text, so the order of members counts: the expected strings list
        // theirs alphabetically, inputMuted before inputName.
        sent_data = json::value_to_text(data[i]);
      }
    }
    EXPECT_EQ(sent, c.request) << c.path << " " << c.body;
    if (*c.data != 0) {
      EXPECT_EQ(sent_data, c.data) << c.path << " " << c.body;
    }
  }
  // A name of 100 characters passes the route's own checks and is refused by OBS with 600. The
  // message then quotes only its first 80 characters.
  const auto missing = call("POST", "/obs/scene", std::string(R"({"scene":")") + std::string(100, 'x') + "\"}");
  EXPECT_EQ(missing.status, 422);
  EXPECT_EQ(missing.body["error"]["code"], "obs_refused");
  EXPECT_EQ(missing.body["error"]["message"],
            "OBS answered with an error: OBS has no scene called \"" + std::string(80, 'x') + "\".");
}

TEST_F(ObsControlRoutesTest, WithoutOBSEveryRouteSaysItIsntRunning) {
  std::uint16_t port = 0;
  {
    // The fake OBS lives just long enough to be given a port. Once the block ends nothing listens
    // there, so connecting to that port fails.
    FakeObs gone(answer);
    port = gone.port();
  }
  point_at(port);
  // std::tuple deduces const char* for each literal, so all rows share one type, as a braced list
  // in a range-for needs.
  for (const auto& [method, path, body] : {std::tuple{"GET", "/obs/scenes", ""}, std::tuple{"GET", "/obs/inputs", ""},
                                           std::tuple{"POST", "/obs/scene", R"({"scene":"Live"})"},
                                           std::tuple{"POST", "/obs/source", R"({"scene":"Live","item_id":3,"visible":true})"}}) {
    const auto got = call(method, path, body);
    EXPECT_EQ(got.status, 422) << path;
    EXPECT_EQ(got.body["error"]["code"], "obs_unreachable") << path;
  }
}

// An OBS whose stream goes on or off as asked, unless told to refuse.
struct StreamingObs {
  // Atomic, as the test changes these members while the fake OBS is up and may be calling the
  // operator.
  std::atomic<bool> streaming{false};
  // 100 lets a start go through. Another number is sent back as the refusal, and the stream stays
  // off.
  std::atomic<int> start_code{100};
  FakeReply operator()(const std::string& type, const json::Value&) {
    if (type == "StartStream") {
      // The running check comes before start_code, so a refusal code set by the test shows only
      // while the stream is off.
      if (streaming) return {500};
      if (start_code != 100) return {static_cast<std::uint16_t>(start_code.load())};
      streaming = true;
    }
    if (type == "StopStream") {
      if (!streaming) return {501};
      streaming = false;
    }
    if (type == "GetStreamStatus") {
      json::Value d = json::Value::object();
      d["outputActive"] = streaming.load();
      d["outputReconnecting"] = false;
      // The counters stay the same from one call to the next, so two health checks in a row see no
      // progress in bytes or frames.
      d["outputBytes"] = streaming ? 1'250'000 : 0;
      d["outputSkippedFrames"] = 0;
      d["outputTotalFrames"] = 600;
      d["outputCongestion"] = 0.0;
      return {100, d};
    }
    if (type == "GetStats") {
      // The figures have more digits than the page is given, so that the health test can see the
      // rounding.
      return {100, parse(R"({"cpuUsage":12.34,"memoryUsage":512.6,"availableDiskSpace":4096,"activeFps":59.94,
                            "averageFrameRenderTime":1.5,"renderSkippedFrames":30,"renderTotalFrames":1000,
                            "outputSkippedFrames":0,"outputTotalFrames":1000,"webSocketSessionIncomingMessages":1,
                            "webSocketSessionOutgoingMessages":1})")};
    }
    return {100, json::Value::object()};
  }
};

TEST_F(ObsControlRoutesTest, TheStreamSwitchAnswersWithTheStateOBSReports) {
  StreamingObs state;
  // The atomics make StreamingObs impossible to copy, so the fake OBS gets a lambda that refers to
  // it. The state is declared first and therefore outlives the fake OBS that calls into it.
  FakeObs obs([&](const std::string& t, const json::Value& d) { return state(t, d); });
  point_at(obs.port());
  struct Case {
    const char* body;
    int status;
    const char* want;  // the answer, or the error code
    const char* sent;  // the requests OBS saw
  };
  // The rows run in order on one OBS, each starting from the state the last one left: on, on
  // again, off, off again. The 500 and 501 answers are taken as success, because the stream is
  // already as asked. The rows must end with the stream off, or the refusals below would meet 500
  // instead of their own code.
  const Case cases[] = {
      {R"({"on":true})", 200, R"({"streaming":true})", "StartStream GetStreamStatus"},
      {R"({"on":true})", 200, R"({"streaming":true})", "StartStream GetStreamStatus"},  // 500: running already
      {R"({"on":false})", 200, R"({"streaming":false})", "StopStream GetStreamStatus"},
      {R"({"on":false})", 200, R"({"streaming":false})", "StopStream GetStreamStatus"},  // 501: not running
      {R"({"on":"true"})", 400, "invalid", ""},
      {R"({})", 400, "invalid", ""},
  };
  for (const auto& c : cases) {
    const auto before = obs.requests().size();
    const auto got = call("POST", "/obs/stream", c.body);
    EXPECT_EQ(got.status, c.status) << c.body << " " << got.text;
    if (c.status == 200) {
      EXPECT_EQ(got.body, parse(c.want)) << c.body;
    } else {
      EXPECT_EQ(got.body["error"]["code"], c.want) << c.body;
    }
    std::string sent;
    const auto types = obs.requests();
    // Joins the request types with blanks, in the order OBS got them. The status has to be read
    // after the change, as the answer reports what OBS says and not what was asked.
    for (std::size_t i = before; i < types.size(); ++i) sent += (sent.empty() ? "" : " ") + types[i];
    EXPECT_EQ(sent, c.sent) << c.body;
  }
  // Both codes have to give the same error, with advice the user can follow inside OBS.
  for (int code : {604, 606}) {
    state.start_code = code;
    const auto nowhere = call("POST", "/obs/stream", R"({"on":true})");
    EXPECT_EQ(nowhere.status, 422);
    EXPECT_EQ(nowhere.body["error"]["code"], "obs_no_stream_key") << code;
    EXPECT_EQ(nowhere.body["error"]["message"],
              "OBS answered with an error: OBS has nowhere to stream to. In OBS open Settings, Stream, pick your "
              "platform and add the stream key, then try again.");
  }
}

TEST_F(ObsControlRoutesTest, AHealthCheckIsKeptPublishedAndMeasuresTheNextOneAgainstIt) {
  // No OBS has been set up yet, and the read still answers 200 with null: reading gives the last
  // check kept and doesn't make one.
  EXPECT_EQ(call("GET", "/obs/health").body, parse(R"({"health":null})"));
  StreamingObs state;
  // The stream is on from the start, so the bitrate of 0 below comes from the lack of an earlier
  // check and not from a stopped stream.
  state.streaming = true;
  FakeObs obs([&](const std::string& t, const json::Value& d) { return state(t, d); });
  point_at(obs.port());
  const auto first = call("POST", "/obs/health");
  ASSERT_EQ(first.status, 200) << first.text;
  const auto& h = first.body["health"];
  EXPECT_EQ(h["streaming"], true);
  // One decimal is kept for the processor and the frame rate: 12.34 becomes 12.3 and 59.94 becomes
  // 59.9. Memory is rounded to a whole number, 512.6 to 513, and the disk's 4096 MB are given as 4
  // GB.
  EXPECT_EQ(h["cpu"], 12.3);
  EXPECT_EQ(h["memory_mb"], 513.0);
  EXPECT_EQ(h["disk_gb"], 4.0);
  EXPECT_EQ(h["fps"], 59.9);
  // Without an earlier check the counters are taken as they are: 30 skipped of 1000 frames is
  // 3.0%.
  EXPECT_EQ(h["render_skipped_pct"], 3.0);
  EXPECT_EQ(h["bitrate_kbps"], 0.0);  // nothing to measure against yet
  ASSERT_EQ(h["warnings"].size(), 2U);
  EXPECT_EQ(h["warnings"][0], parse(R"({"id":"render","level":"warn","message":"3.0% of frames missed while rendering.",
                                        "hint":"The GPU is busy: cap the game's frame rate, or lower OBS's canvas or FPS."})"));
  EXPECT_EQ(h["warnings"][1]["id"], "disk");
  EXPECT_EQ(call("GET", "/obs/health").body, first.body);

  // The same counters again: nothing new was missed, so the second check warns less.
  const auto second = call("POST", "/obs/health");
  ASSERT_EQ(second.status, 200) << second.text;
  // Measured against the first check, 0 frames were skipped out of 0 new ones. The share has to
  // come out as 0 and not as a division by zero.
  EXPECT_EQ(second.body["health"]["render_skipped_pct"], 0.0);
  EXPECT_EQ(call("GET", "/obs/health").body, second.body);

  std::uint16_t gone_port = 0;
  {
    FakeObs gone(answer);
    gone_port = gone.port();
  }
  point_at(gone_port);
  const auto closed = call("POST", "/obs/health");
  EXPECT_EQ(closed.status, 422);
  EXPECT_EQ(closed.body["error"]["code"], "obs_unreachable");
  // A check that can't reach OBS leaves the last good one in place.
  EXPECT_EQ(call("GET", "/obs/health").body, second.body);
}

TEST_F(ObsControlRoutesTest, TheSwitcherIsChangedMemberByMemberAndStoredWhole) {
  const auto before = call("GET", "/obs/switcher");
  ASSERT_EQ(before.status, 200);
  // A default json::Value is null: no BRB scene is chosen at first, which the third refusal below
  // relies on.
  EXPECT_EQ(before.body["brb_scene"], json::Value());
  struct Case {
    const char* body;
    int status;
    const char* message;
  };
  // The rows run in order against the same stored settings. Turning brb_on_ads on alone is refused
  // while brb_scene is null, and the last row passes because it brings both. An unknown member is
  // ignored and not refused.
  const Case cases[] = {
      {R"({"brb_on_ads":"yes"})", 400, "brb_on_ads: must be true or false."},
      {R"({"away_minutes":61})", 400, "away_minutes: 0 (off) to 60 minutes."},
      {R"({"brb_on_ads":true})", 400, "brb_scene: pick the BRB scene to switch to during ads."},
      {R"([])", 400, ""},
      {R"({"not_a_setting":1})", 200, ""},
      {R"({"brb_scene":"Be right back","brb_on_ads":true,"hotkeys":["Live"]})", 200, ""},
  };
  for (const auto& c : cases) {
    const auto got = call("PUT", "/obs/switcher", c.body);
    EXPECT_EQ(got.status, c.status) << c.body << " " << got.text;
    if (*c.message != 0) {
      EXPECT_EQ(got.body["error"]["message"], c.message) << c.body;
    }
  }
  const auto after = call("GET", "/obs/switcher");
  EXPECT_EQ(after.body["brb_scene"], "Be right back");
  EXPECT_EQ(after.body["brb_on_ads"], true);
  EXPECT_EQ(after.body["hotkeys"], parse(R"(["Live"])"));
  // The same number of members as before shows that not_a_setting wasn't stored.
  EXPECT_EQ(after.body.size(), before.body.size());
  auto stored = engine_->store().with_reader_connection(
      [](store::Connection& c) { return store::read_setting_text(c, "studio_scenes"); });
  // The first test is whether the read worked, the second whether the row exists.
  ASSERT_TRUE(stored && *stored);
  // The stored text holds the members the PUT never named as well, so a reader of the row gets the
  // full settings.
  EXPECT_EQ(parse(**stored), after.body);
}

}  // namespace
}  // namespace corvalith::server
