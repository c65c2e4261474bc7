/*
 * Posts to the start route through the fixture's server and checks each reply, along with the
 * calls the scripted host recorded. The cases cover opening versus reading again, requests that
 * are refused, and the outputs that return after an unclean exit. Clearing the recorded calls
 * between requests leaves the rest of the script's state alone, so a later request meets a Studio
 * that is already open.
 */
#include "server/routes/studio/engine/studio_start_route.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/routes/studio/studio_routes_fixture.hpp"

namespace corvalith::server {
namespace {

using Calls = std::vector<std::string>;

TEST_F(StudioRoutesTest, StartOpensTheStudioOrReadsItAgain) {
  host_->script([&](StudioScript& s) { s.state.engine = "Ziroraraz 4.1.1"; });
  // The command prints the body and then the HTTP status on a line of its own, which is why the
  // output is matched on its ending.
  const std::string plain = "curl -s -S --max-time 5 -o - -w '\\n%{http_code}' -X POST -H 'Authorization: Bearer " +
                            session() + "' -H 'Content-Type: text/plain' --data '{}' " + base_ +
                            "/api/v1/studio/engine/start";
  // No body, an empty object and JSON sent as plain text all start alike.
  auto a = call("POST", "/studio/engine/start");
  EXPECT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body["running"], true);
  EXPECT_EQ(a.body["version"], "Ziroraraz 4.1.1");
  // With no previous session in the script, the field is left out altogether and not sent empty.
  EXPECT_FALSE(a.body.contains("recovered"));
  EXPECT_EQ(host_->asked(), (Calls{"status", "open restore"}));

  host_->script([&](StudioScript& s) { s.calls.clear(); });
  EXPECT_EQ(call("POST", "/studio/engine/start", "{}").status, 200);
  EXPECT_TRUE(run_command(plain).output.ends_with("\n200"));
  EXPECT_EQ(host_->asked(), (Calls{"status", "status"})) << "an open Studio is not opened again";
}

// Bodies that can't be read as start options give 400, and well-formed Safe Mode choices give 422.
// A wrong type and a repeated key count as reading errors, so they share the invalid JSON message.
TEST_F(StudioRoutesTest, StartRefusesWhatItCantDo) {
  struct Case {
    std::string body;
    int status;
    std::string code, message_start;
  };
  const Case cases[] = {
      {"[", 400, "invalid", "The request isn't valid JSON ("},
      {R"({"safe_mode":"on"})", 400, "invalid", "The request isn't valid JSON ("},
      {R"({"safe_mode":true,"safe_mode":false})", 400, "invalid", "The request isn't valid JSON ("},
      // Choosing Safe Mode isn't built: refused, never dropped on the floor.
      {R"({"safe_mode":true})", 422, "studio_not_supported", "That part of the Studio isn't here yet."},
      {R"({"confirm_collection":true})", 422, "studio_not_supported", "That part of the Studio isn't here yet."},
  };
  for (const auto& c : cases) {
    const auto a = call("POST", "/studio/engine/start", c.body);
    EXPECT_EQ(a.status, c.status) << c.body << " " << a.text;
    EXPECT_EQ(code(a), c.code) << c.body;
    EXPECT_TRUE(message(a).starts_with(c.message_start)) << message(a);
    // The parser's own detail stands between the brackets, so only the two ends of the message are
    // fixed.
    if (c.status == 400) {
      EXPECT_TRUE(message(a).ends_with(").")) << message(a);
    }
  }
  // The bodies above are all refused before the host is looked up, so it has recorded nothing.
  EXPECT_TRUE(host_->asked().empty());
  EXPECT_EQ(call("POST", "/studio/engine/start", "", key_without_studio()).status, 403);
  without_studio();
  const auto a = call("POST", "/studio/engine/start", "{}");
  EXPECT_EQ(a.status, 422);
  EXPECT_EQ(code(a), "studio_unavailable");
}

// The scripted session had all three outputs on, yet only two are switched on again. Their order
// shows both in the host's calls and in the again list.
TEST_F(StudioRoutesTest, AfterAnUncleanExitTheOutputsComeBackReplayBufferFirst) {
  host_->script([&](StudioScript& s) {
    s.state.previous_session = studio::Recovered{true, true, true, {}, {}};
    s.answer = json::Value{{"active", true}};
  });
  auto a = call("POST", "/studio/engine/start");
  EXPECT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body["recovered"], (json::Value{{"record", true}, {"replay", true}, {"live", true},
                                             {"again", {"replay buffer", "recording"}}, {"failed", json::Value::array()}}));
  EXPECT_EQ(host_->asked(), (Calls{"status", "open restore", "set_replay_buffer on", "set_recording on"}))
      << "the stream is only reported";

  // Only the recording refuses now, so the outcomes split: the replay buffer lands in again, and
  // the recording in failed with the host's sentence after the lead.
  host_->script([&](StudioScript& s) { s.calls.clear(); s.refuse_recording = "Start the Studio first."; });
  a = call("POST", "/studio/engine/start");
  EXPECT_EQ(a.status, 200) << "a failed restart doesn't fail the start";
  EXPECT_EQ(a.body["recovered"]["again"], json::Value{"replay buffer"});
  EXPECT_EQ(a.body["recovered"]["failed"], json::Value{"Recording didn't start: Start the Studio first."});
}

}  // namespace
}  // namespace corvalith::server
