/*
 * Pins what a client sees of the request runner: the exact response text for malformed and unknown
 * requests, the version answer, and the agreement between the advertised types and the dispatcher.
 * Requests run on the test engine with no Studio host set, so those that need the Studio stop at
 * "not ready", which still proves that they were dispatched. The statistics, timecode and
 * state-changing helpers are called directly, without an engine.
 */
#include "server/obsws/obsws_requests.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "engine/testing/test_engine.hpp"

namespace corvalith::server {
namespace {

json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

class ObswsRequests : public engine::testing::EngineTest {
 protected:
  // Comparing whole response texts also pins key order and the absence of extra keys, such as a
  // `responseData` on a failure.
  std::string run_text(std::string_view request) {
    return json::value_to_text(run(obsws_run_request(engine_, parse(request))));
  }
};

TEST_F(ObswsRequests, TheRunnerChecksTypeAndDataBeforeDispatching) {
  struct Case { std::string_view request, response; };
  // The order follows the runner's checks: type missing or not a string, then `requestData` of the
  // wrong kind, then an unknown name. The variants in lower case and with a leading space show
  // that names are neither case-folded nor trimmed.
  const Case cases[] = {
      {R"({"requestId":7})",
       R"({"requestId":7,"requestStatus":{"code":203,"comment":"Your request is missing the `requestType`.","result":false},"requestType":""})"},
      {R"({"requestType":5,"requestId":{"a":1}})",
       R"({"requestId":{"a":1},"requestStatus":{"code":203,"comment":"Your request is missing the `requestType`.","result":false},"requestType":""})"},
      {R"([1])",
       R"({"requestId":null,"requestStatus":{"code":203,"comment":"Your request is missing the `requestType`.","result":false},"requestType":""})"},
      {R"({"requestType":"GetVersion","requestData":[]})",
       R"({"requestId":null,"requestStatus":{"code":401,"comment":"`requestData` must be an object.","result":false},"requestType":"GetVersion"})"},
      {R"({"requestType":"getversion","requestId":"x"})",
       R"({"requestId":"x","requestStatus":{"code":204,"comment":"Unknown request type.","result":false},"requestType":"getversion"})"},
      {R"({"requestType":" GetVersion"})",
       R"({"requestId":null,"requestStatus":{"code":204,"comment":"Unknown request type.","result":false},"requestType":" GetVersion"})"},
      {R"({"requestType":""})",
       R"({"requestId":null,"requestStatus":{"code":204,"comment":"Unknown request type.","result":false},"requestType":""})"},
      {R"({"requestType":"Sleep","requestData":{"sleepMillis":5000}})",
       R"({"requestId":null,"requestStatus":{"code":204,"comment":"Unknown request type.","result":false},"requestType":"Sleep"})"},
      // Without a Studio host the Studio's requests are not ready.
      {R"({"requestType":"GetSceneList","requestData":null})",
       R"({"requestId":null,"requestStatus":{"code":207,"comment":"The Studio runs in the Corvalith app on your computer. Open Corvalith there.","result":false},"requestType":"GetSceneList"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_text(c.request), c.response) << c.request;
  // These names are refused as unknown, not as "not ready", so a client can tell an unsupported
  // request from a Studio that is not running.
  for (std::string_view unanswered : {"GetPersistentData", "BroadcastCustomEvent", "GetCanvasList", "CallVendorRequest"}) {
    auto got = run(obsws_run_request(engine_, json::Value{{"requestType", std::string(unanswered)}}));
    EXPECT_EQ(got["requestStatus"]["code"], 204) << unanswered;
  }
}

TEST_F(ObswsRequests, GetVersionAnswersInNameOrderWithTheNinetyOneTypes) {
  auto got = run(obsws_run_request(engine_, parse(R"({"requestType":"GetVersion","requestId":1})")));
  EXPECT_EQ(got["requestStatus"], parse(R"({"code":100,"result":true})"));
  const auto& data = got["responseData"];
  std::vector<std::string> keys;
  for (const auto& [k, v] : data.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"availableRequests", "obsVersion", "obsWebSocketVersion", "platform",
                                            "platformDescription", "rpcVersion", "supportedImageFormats"}));
  // Fails when a type is added or removed, so the count in this test has to follow the list of
  // names.
  ASSERT_EQ(data["availableRequests"].size(), 91u);
  EXPECT_EQ(data["availableRequests"][2], "GetHotkeyList");
  EXPECT_EQ(data["platformDescription"], "Corvalith on windows");
  // Every listed type reaches its handler: none is unknown.
  for (const auto& type : data["availableRequests"]) {
    // No `requestData` is sent, so many types fail for other reasons. Only 204 would mean that an
    // advertised name is not recognised.
    auto r = run(obsws_run_request(engine_, json::Value{{"requestType", type}}));
    EXPECT_NE(r["requestStatus"]["code"], 204) << type;
  }
}

TEST(ObswsStats, MissingOrMalformedFiguresReadAsZero) {
  const auto none = stats_data(parse(R"({"stream":{"dropped":3}})"));
  EXPECT_EQ(json::value_to_text(none["cpuUsage"]), "0.0");
  EXPECT_EQ(none["renderTotalFrames"], 0);
  EXPECT_EQ(none["outputSkippedFrames"], 3);
  // Each odd figure takes another path: the integer 12 is widened to 12.0, -1 and 5.0 are no whole
  // counts, and the string "30" is no number. The disk figure sits at the top level, outside
  // "engine".
  const auto odd = stats_data(parse(R"({"engine":{"cpu":12,"lagged":-1,"frames":5.0,"fps":"30"},"disk_free_mb":1.5})"));
  EXPECT_EQ(json::value_to_text(odd["cpuUsage"]), "12.0");
  EXPECT_EQ(odd["renderSkippedFrames"], 0);
  EXPECT_EQ(odd["renderTotalFrames"], 0);
  EXPECT_EQ(json::value_to_text(odd["activeFps"]), "0.0");
  EXPECT_EQ(json::value_to_text(odd["availableDiskSpace"]), "1.5");
  EXPECT_EQ(odd["webSocketSessionIncomingMessages"], 0);
}

TEST(ObswsTimecode, HoursAreNotWrapped) {
  struct Case { double seconds; std::string_view text; };
  // The fractions .5 and .25 are exact in binary, so cutting to milliseconds loses nothing here.
  // 90061.25 seconds are 25 hours, 1 minute and 1.25 seconds.
  constexpr Case kCases[] = {{0, "00:00:00.000"}, {-5, "00:00:00.000"}, {3725.5, "01:02:05.500"},
                             {90061.25, "25:01:01.250"}};
  for (const auto& c : kCases) EXPECT_EQ(timecode_text(c.seconds), c.text) << c.seconds;
}

TEST(ObswsStateChanging, MembershipIsExact) {
  EXPECT_TRUE(state_changing_request_type("SetInputVolume"));
  EXPECT_TRUE(state_changing_request_type("StopVirtualCam"));
  // `SetSceneName` is here because a name starting with "Set" is not enough: only the table
  // decides.
  for (std::string_view no : {"GetInputVolume", "GetStats", "SetSceneName", "setinputvolume", ""}) {
    EXPECT_FALSE(state_changing_request_type(no)) << no;
  }
}

}  // namespace
}  // namespace corvalith::server
