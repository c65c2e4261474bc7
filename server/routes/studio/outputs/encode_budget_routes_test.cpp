/*
 * Checks the encode budget routes against a scripted Studio: each test scripts an answer or a
 * refusal, sends requests and compares the reply. The host also records each question as one line
 * of text, which shows what the engine asked and whether it asked at all. Go-live settings changed
 * between requests show how destinations alter the question and the answer.
 */
#include "server/routes/studio/outputs/encode_budget_routes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/golive/golive_model.hpp"
#include "engine/golive/golive_state.hpp"
#include "server/routes/studio/studio_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"

namespace corvalith::server {
namespace {

constexpr std::string_view kStudioSays =
    R"({"budget_mpx":250.0,"level":"ok","record_mpx":62.0,"replay":false,"shared":false,)"
    R"("stream_mpx":62.0,"why_not_shared":"the recording's quality isn't Same as stream"})";

TEST_F(StudioRoutesTest, TheBudgetIsTheStudiosAnswerForTheSavedOrTheAskedSettings) {
  // The Studio's answer is scripted before the first call. Without an output report in the script,
  // the reply is expected to equal this answer member for member.
  host_->script([&](StudioScript& s) { s.answer = json::parse_value(kStudioSays).value(); });
  const auto saved = call("GET", "/studio/engine/encode-budget");
  EXPECT_EQ(saved.status, 200) << saved.text;
  EXPECT_EQ(json::parse_value(saved.text).value(), json::parse_value(kStudioSays).value());
  EXPECT_TRUE(testing::body_matches_schema(testing::served_openapi(base_, session()), "EncodeBudgetResponse", saved.text));

  // Asking twice changes nothing: the same settings, the same answer.
  for (int i = 0; i < 2; ++i) {
    // The unknown member "other" is ignored: the recorded question below holds only {"fps":60}.
    const auto asked = call("POST", "/studio/engine/encode-budget", R"({"settings":{"fps":60},"other":1})");
    EXPECT_EQ(asked.status, 200) << asked.text;
    EXPECT_EQ(asked.text, saved.text);
  }
  // Each line holds the settings asked about, or none for the saved ones, then plain or enhanced,
  // then full or light. With no such destinations saved, the last two words are plain and full.
  EXPECT_EQ(host_->asked(), (std::vector<std::string>{"encode_budget none plain full",
                                                      R"(encode_budget {"fps":60} plain full)",
                                                      R"(encode_budget {"fps":60} plain full)"}));

  // The saved destinations tell the Studio what else the stream carries.
  auto config = engine::golive_config_clone(engine_->golive());
  // One destination sets enhanced and the other sets light, so a single enabled destination is
  // enough to turn each word: plain full becomes enhanced light.
  config.destinations.push_back({.id = "tw", .enabled = true, .enhanced = true});
  config.destinations.push_back({.id = "yt", .kind = golive::DestinationKind::Youtube, .enabled = true, .light = true});
  engine::set_golive_config(engine_->golive(), config);
  // The earlier three questions are dropped, so the next comparison sees one line only.
  host_->script([&](StudioScript& s) { s.calls.clear(); });
  EXPECT_EQ(call("GET", "/studio/engine/encode-budget").status, 200);
  EXPECT_EQ(host_->asked(), std::vector<std::string>{"encode_budget none enhanced light"});
}

// Once the Studio reports its outputs and this computer, the answer carries the
// plan's figures over the Studio's own and the report is kept for go-live.
TEST_F(StudioRoutesTest, TheStudiosReportAddsThePlansFigures) {
  host_->script([&](StudioScript& s) {
    s.answer = json::parse_value(kStudioSays).value();
    // This report is what makes the difference from the test above, where the same scripted answer
    // came back unchanged.
    s.output_info = studio::StreamOutputInfo{
        .os = "linux", .stream_encoder = "h264_vaapi", .host_sig = "linux|cores=8", .cores = 8};
  });
  auto config = engine::golive_config_clone(engine_->golive());
  config.auto_quality = false;
  config.destinations.push_back({.id = "ig", .kind = golive::DestinationKind::Custom, .url = "rtmp://ig.example/live",
                                 .enabled = true, .brand = "instagram"});
  engine::set_golive_config(engine_->golive(), config);
  // The stream key is stored under golive_dest_ followed by the destination's id, here ig.
  ASSERT_TRUE(engine_->secrets().set("golive_dest_ig", "key-ig"));

  // Both methods must carry the plan's figures, so the saved settings and the posted ones take the
  // same path through the merge.
  for (const std::string method : {"GET", "POST"}) {
    const auto a = call(method, "/studio/engine/encode-budget", method == "POST" ? R"({"settings":{"fps":30}})" : "");
    ASSERT_EQ(a.status, 200) << method << " " << a.text;
    const auto got = json::parse_value(a.text).value();
    EXPECT_EQ(got["budget_source"], "hw_default") << method;
    EXPECT_EQ(got["max_sessions"], 3U) << method;
    // One enabled destination makes one group, and that group uses one of the three sessions.
    EXPECT_EQ(got["group_count"], 1U) << method << ": Instagram's own encode";
    EXPECT_EQ(got["used_sessions"], 1U) << method;
    // The merge adds to the Studio's object and doesn't replace it, so a member the plan has no
    // figure for keeps the Studio's text.
    EXPECT_EQ(got["why_not_shared"], "the recording's quality isn't Same as stream") << "the Studio's members stay";
    EXPECT_TRUE(testing::body_matches_schema(testing::served_openapi(base_, session()), "EncodeBudgetResponse", a.text))
        << method;
  }
  // The requests themselves leave the report in the go-live state; nothing in the test puts it
  // there directly.
  const auto kept = engine_->golive().output_info.get();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->stream_encoder, "h264_vaapi");
}

TEST_F(StudioRoutesTest, SettingsThatCantBeWeighedNeverReachTheStudio) {
  // An answer is ready on purpose: a body that slipped past the checks would get a normal reply
  // and fail on the status.
  host_->script([&](StudioScript& s) { s.answer = json::Value::object(); });
  struct Case {
    std::string body;
    std::string message_start;
  };
  // The rows follow the order of the checks. A missing or doubled settings member fails in the
  // body reader. Null, a number, text, a boolean or an fps of "sixty" is valid JSON but doesn't
  // read as settings. An fps of 29 reads well and fails its own rule, and in the last row, with
  // two wrong values, the encoder is named.
  const Case cases[] = {
      {"{}", "A field is missing or wrong: "},
      {R"({"settings":{},"settings":{}})", "A field is missing or wrong: "},
      {R"({"settings":null})", "settings: "},
      {R"({"settings":5})", "settings: "},
      {R"({"settings":"1080p"})", "settings: "},
      {R"({"settings":true})", "settings: "},
      {R"({"settings":{"fps":"sixty"}})", "settings: "},
      {R"({"settings":{"fps":29}})", "fps: 24, 25, 30, 48, 50, 60 or 120."},
      {R"({"settings":{"encoder":"gpu","fps":29}})", "encoder: hardware or software."},
  };
  for (const auto& c : cases) {
    const auto a = call("POST", "/studio/engine/encode-budget", c.body);
    EXPECT_EQ(a.status, 400) << c.body;
    EXPECT_EQ(code(a), "invalid") << c.body;
    EXPECT_TRUE(message(a).starts_with(c.message_start)) << c.body << " " << message(a);
  }
  // Checked once after the loop, so a single question from any row fails the test.
  EXPECT_TRUE(host_->asked().empty());
}

TEST_F(StudioRoutesTest, TheStudiosRefusalAndItsAbsenceAreTheProgramsErrors) {
  // A refusal by a Studio that is there becomes 409, as opposed to the 422 below for no Studio at
  // all.
  host_->script([&](StudioScript& s) { s.refuse = "Start the Studio first."; });
  const auto stopped = call("POST", "/studio/engine/encode-budget", R"({"settings":{}})");
  EXPECT_EQ(stopped.status, 409);
  EXPECT_EQ(code(stopped), "studio_stopped");

  without_studio();
  for (const std::string method : {"GET", "POST"}) {
    const auto a = call(method, "/studio/engine/encode-budget", method == "POST" ? R"({"settings":{}})" : "");
    EXPECT_EQ(a.status, 422) << method;
    EXPECT_EQ(code(a), "studio_unavailable") << method;
  }
  // The key is turned away with 403 although the Studio is absent too, so access is decided before
  // the engine looks for the Studio.
  EXPECT_EQ(call("GET", "/studio/engine/encode-budget", "", key_without_studio()).status, 403);
}

}  // namespace
}  // namespace corvalith::server
