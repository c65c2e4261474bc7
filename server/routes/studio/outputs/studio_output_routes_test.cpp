/*
 * Tests the remux path rule on its own and then the routes against a scripted host that notes what
 * it was asked. A test sets the host's answer or refusal, sends a request, and compares both the
 * reply and the host's notes, so a request that should stop in the route shows up as an empty
 * list. Tests that also need an absent Studio take the host away last. The final test collects
 * replies and bodies and checks them against the served API document.
 */
#include "server/routes/studio/outputs/studio_output_routes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "server/routes/studio/studio_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"

namespace corvalith::server {
namespace {

TEST(RemuxPathTest, OnlyAWholePathToARecordingPasses) {
  struct Case {
    std::string path;
    bool passes;
  };
  // The rows cover letter case, a second dot, relative paths, a name that is only an extension, a
  // missing or foreign extension, a dot in the folder and a Windows path. The last two sit on the
  // limit: "/", 4091 letters and ".mkv" make 4096 bytes and pass, and one letter more fails.
  const Case cases[] = {
      {"/rec/take.mkv", true},         {"/rec/take.MKV", true},          {"/rec/take.m3u8", true},
      {"/rec/a.b.flv", true},          {"/rec/take.ts", true},           {"/rec/take.mov", true},
      {"take.mkv", false},             {"rec/take.mkv", false},          {"/rec/.mp4", false},
      {"/rec/take", false},            {"/rec/take.avi", false},         {"/rec/..", false},
      {"/rec.d/take", false},          {"", false},                      {"C:\\rec\\take.mkv", false},
      {"/" + std::string(4091, 'a') + ".mkv", true},  // 4096 bytes
      {"/" + std::string(4092, 'a') + ".mkv", false},
  };
  // Prints 30 characters and the length, since the two longest paths would flood the output.
  for (const auto& c : cases) EXPECT_EQ(is_remuxable_path(c.path), c.passes) << c.path.substr(0, 30) << " " << c.path.size();
}

TEST_F(StudioRoutesTest, RecordingAndReplayBufferSwitchThroughTheEngine) {
  // The host gives this answer to the four switches below, and the routes must pass it on
  // unchanged.
  host_->script([&](StudioScript& s) { s.answer = json::Value{{"active", true}}; });
  struct Case {
    std::string path, body, asked;
  };
  const Case cases[] = {
      {"/studio/engine/record", R"({"on":true})", "set_recording on"},
      {"/studio/engine/record", R"({"on":false,"other":1})", "set_recording off"},
      {"/studio/engine/replay", R"({"on":true})", "set_replay_buffer on"},
      {"/studio/engine/replay", R"({"on":false})", "set_replay_buffer off"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that the list must hold exactly the one call and an extra one
    // would show.
    host_->script([&](StudioScript& s) { s.calls.clear(); });
    const auto a = call("POST", c.path, c.body);
    EXPECT_EQ(a.status, 200) << c.path << " " << a.text;
    EXPECT_EQ(a.text, R"({"active":true})");
    EXPECT_EQ(host_->asked(), std::vector<std::string>{c.asked});
  }
  // Cleared once more: the list must still be empty after the bad bodies and the wrong content
  // type, which shows that none of them reached the host.
  host_->script([&](StudioScript& s) { s.calls.clear(); });
  for (const std::string body : {"{}", R"({"on":"yes"})", R"({"on":true,"on":false})"}) {
    const auto a = call("POST", "/studio/engine/record", body);
    EXPECT_EQ(a.status, 400) << body;
    EXPECT_TRUE(message(a).starts_with("A field is missing or wrong: ")) << message(a);
  }
  const auto text = run_command("curl -s -o /dev/null -w '%{http_code}' -X POST -H 'Authorization: Bearer " + session() +
                                "' -H 'Content-Type: text/plain' --data '{\"on\":true}' " + base_ + "/api/v1/studio/engine/replay");
  EXPECT_EQ(text.output, "415");
  EXPECT_TRUE(host_->asked().empty());

  // This sentence comes back as 409 studio_stopped, while the busy remux in the next test, set in
  // the same way, comes back as 422 studio_failed.
  host_->script([&](StudioScript& s) { s.refuse = "Start the Studio first."; });
  const auto stopped = call("POST", "/studio/engine/record", R"({"on":true})");
  EXPECT_EQ(stopped.status, 409);
  EXPECT_EQ(code(stopped), "studio_stopped");
  EXPECT_EQ(call("POST", "/studio/engine/replay", R"({"on":true})", key_without_studio()).status, 403);
}

TEST_F(StudioRoutesTest, RemuxHandsTheCheckedPathToTheStudio) {
  // An MP4 is accepted as input too, and the reply carries the host's target path as it stands.
  host_->script([&](StudioScript& s) { s.answer = json::Value{{"to", "/rec/take (2).mp4"}}; });
  const auto a = call("POST", "/studio/engine/remux", R"({"file":"/rec/take.mp4"})");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.text, R"({"to":"/rec/take (2).mp4"})");
  EXPECT_EQ(host_->asked(), std::vector<std::string>{"remux /rec/take.mp4"});

  host_->script([&](StudioScript& s) { s.calls.clear(); });
  // The relative path is stopped by the path rule and the empty object by the body reader, so
  // neither leaves a call with the host.
  const auto bad = call("POST", "/studio/engine/remux", R"({"file":"take.mkv"})");
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(message(bad), "file: a whole path to an MKV, FLV, TS, MOV or MP4 recording.");
  EXPECT_TRUE(message(call("POST", "/studio/engine/remux", "{}")).starts_with("A field is missing or wrong: "));
  EXPECT_TRUE(host_->asked().empty());

  host_->script([&](StudioScript& s) { s.refuse = "A remux is already running; wait for it to end."; });
  const auto busy = call("POST", "/studio/engine/remux", R"({"file":"/rec/take.mkv"})");
  EXPECT_EQ(busy.status, 422);
  EXPECT_EQ(code(busy), "studio_failed");
  EXPECT_EQ(message(busy), "A remux is already running; wait for it to end.");

  // The same request now gives studio_unavailable with the usual session but 403 with the weaker
  // key, so the key is checked before the Studio is looked for.
  without_studio();
  EXPECT_EQ(code(call("POST", "/studio/engine/remux", R"({"file":"/rec/take.mkv"})")), "studio_unavailable");
  EXPECT_EQ(call("POST", "/studio/engine/remux", R"({"file":"/rec/take.mkv"})", key_without_studio()).status, 403);
}

TEST_F(StudioRoutesTest, TheStatusSaysWhetherTheStudioIsThereAndOpen) {
  host_->script([&](StudioScript& s) { s.state.open = true; s.state.engine = "Ziroraraz 4.1.1"; });
  auto a = call("GET", "/studio/engine");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body["available"], true);
  EXPECT_EQ(a.body["running"], true);
  EXPECT_EQ(a.body["version"], "Ziroraraz 4.1.1");
  // Without a previous session the member is left out and not sent as null.
  EXPECT_FALSE(a.body.contains("recovered"));

  // The status still answers 200 without a Studio, so a client has to read available and detail
  // and can't go by the status code.
  without_studio();
  a = call("GET", "/studio/engine");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body["available"], false);
  EXPECT_EQ(a.body["running"], false);
  EXPECT_EQ(a.body["detail"], "The Studio runs in the Corvalith app on your computer. Open Corvalith there.");
}

// The replies and bodies the API document describes, checked with ajv.
TEST_F(StudioRoutesTest, RepliesMatchTheirSchemas) {
  // Pairs of schema name and JSON text, gathered first so that one check at the end covers them
  // all.
  std::vector<std::pair<std::string, std::string>> cases;
  host_->script([&](StudioScript& s) {
    s.state.open = true;
    s.state.engine = "Ziroraraz 4.1.1";
    s.state.previous_session = studio::Recovered{true, false, false, {}, {}};
  });
  cases.push_back({"StudioEngineStatus", call("GET", "/studio/engine").text});
  host_->script([&](StudioScript& s) {
    s.answer = json::Value{{"file", "/data/logs/corvalith.log"}, {"lines", {"a token=x1", "b"}}};
  });
  cases.push_back({"StudioLog", call("GET", "/studio/engine/log?lines=2").text});
  // Set anew before each kind of request, because the host's answer has to fit the route that is
  // called next.
  host_->script([&](StudioScript& s) { s.answer = json::Value{{"active", false}, {"at", 0}}; });
  // Used twice: checked as a request body and also really sent.
  const std::string tbar = R"({"at":0.7,"release":true})";
  cases.push_back({"StudioTBarRequest", tbar});
  cases.push_back({"StudioTBar", call("PUT", "/studio/engine/studio-mode/tbar", tbar).text});
  host_->script([&](StudioScript& s) { s.answer = json::Value{{"to", "/rec/take.mp4"}}; });
  cases.push_back({"StudioRemuxStarted", call("POST", "/studio/engine/remux", R"({"file":"/rec/take.mkv"})").text});
  cases.push_back({"StudioLevelsRequest", R"({"names":["Mic"],"window":null,"canvas":"vertical"})"});
  cases.push_back({"StudioSwitchRequest", R"({"on":true})"});
  cases.push_back({"StudioTopLayerRequest", R"({"scene":null})"});
  cases.push_back({"ApiError", call("POST", "/studio/engine/levels", R"({"names":["Mic"],"window":"FAST"})").text});
  // Done last, since the requests above need the host. The status is now checked in its
  // unavailable form, and the record route supplies an error.
  without_studio();
  cases.push_back({"StudioEngineStatus", call("GET", "/studio/engine").text});
  cases.push_back({"ApiError", call("POST", "/studio/engine/record", R"({"on":true})").text});

  const auto verdicts = testing::check_bodies(testing::served_openapi(base_, session()), cases);
  // The verdicts are in the order of the cases, so the index finds the schema and text to print
  // for a failure.
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(verdicts[i], "ok") << cases[i].first << " " << cases[i].second;
}

}  // namespace
}  // namespace corvalith::server
