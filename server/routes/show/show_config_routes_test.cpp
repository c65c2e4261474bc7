// The show settings routes on the real server at 127.0.0.1, called with curl:
// a patch laid over the settings in force, each refusal in its own words and
// leaving both the stored document and the engine's copy as they were.
#include "server/routes/show/show_config_routes.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/jobs/settings/setting_docs.hpp"
#include "engine/settings/settings_docs.hpp"
#include "engine/streaminfo/stream_info_document.hpp"
#include "engine/studio/studio_tools.hpp"
#include "server/routes/core/core_routes_fixture.hpp"
#include "server/testing/schema_check.hpp"

namespace corvalith::server {
namespace {

// Adds a direct read of the settings document from the store, so a test can compare three views of
// the same settings: the HTTP answer, the engine's copy and what was saved.
class ShowConfigRoutesTest : public CoreRoutesTest {
 protected:
  // The document as stored, or "none".
  std::string stored() {
    auto doc = engine::get_setting<core::ShowConfig>(engine_->store(), engine::StudioShowSetting::key);
    // The first test covers a read that failed, the second a read that found no document; both
    // come out as "none".
    if (!doc || !*doc) return "none";
    return json::to_text(**doc);
  }
};

// Sends three patches in a row to one server, each laid over the result of the one before, so want
// is built up the same way and carries earlier members forward.
TEST_F(ShowConfigRoutesTest, APatchChangesOnlyItsMembersAndIsStoredThenPutInForce) {
  const auto read = call("GET", "/show/config");
  ASSERT_EQ(read.status, 200) << read.text;
  // No patch has been sent yet, so the answer has to equal a default-constructed ShowConfig.
  EXPECT_EQ(read.text, json::to_text(core::ShowConfig{}));
  EXPECT_TRUE(testing::body_matches_schema(testing::served_openapi(base_, session()), "ShowConfig", read.text));

  // An empty patch still stores the document.
  const auto empty = call("PUT", "/show/config", "{}");
  ASSERT_EQ(empty.status, 200) << empty.text;
  EXPECT_EQ(empty.text, read.text);
  EXPECT_EQ(stored(), read.text);

  // Only four members are set in want below. The blank live_scene, the unknown colour and the null
  // preset_id must all come out as the defaults do, and watch.on sent as true must match its own
  // default.
  const auto a = call("PUT", "/show/config",
                      R"({"countdown_s":3600,"live_scene":"   ","starting_scene":" Intro ","colour":"red",)"
                      R"("preset_id":null,"watch":{"on":true,"mic_silent_s":60},"cam_sources":["Cam"]})");
  ASSERT_EQ(a.status, 200) << a.text;
  core::ShowConfig want;
  want.countdown_s = 3600;
  want.starting_scene = " Intro ";  // kept as sent
  want.watch.mic_silent_s = 60;
  want.cam_sources = {"Cam"};
  EXPECT_EQ(a.text, json::to_text(want)) << "a blank scene is none, an unknown member is dropped";
  // The answer alone doesn't prove the change took hold, so the engine's copy and the stored
  // document are checked as well.
  EXPECT_EQ(engine_->studio().show(), want);
  EXPECT_EQ(stored(), a.text);
  EXPECT_TRUE(testing::body_matches_schema(testing::served_openapi(base_, session()), "ShowConfig", a.text));

  // An object member is replaced whole: what it leaves out takes its default.
  const auto b = call("PUT", "/show/config", R"({"watch":{"on":false},"countdown_s":0})");
  ASSERT_EQ(b.status, 200) << b.text;
  // Resetting watch before setting on is the point of this step: the 60 seconds of mic_silent_s
  // from the patch before must be gone. starting_scene and cam_sources stay in want, since this
  // patch doesn't name them.
  want.watch = core::LiveWatchConfig{};
  want.watch.on = false;
  want.countdown_s = 0;
  EXPECT_EQ(b.text, json::to_text(want));
  EXPECT_EQ(call("GET", "/show/config").text, b.text);
}

TEST_F(ShowConfigRoutesTest, RefusalsNameTheFirstBrokenRuleAndChangeNothing) {
  // Starts from a countdown of 10, the lowest one allowed apart from 0. A refused patch that
  // wrongly reset the settings would then show up in the checks at the end.
  ASSERT_EQ(call("PUT", "/show/config", R"({"countdown_s":10})").status, 200);
  const std::string before = stored();
  struct Case {
    std::string body;
    std::string message;
  };
  // Eleven names, one over the limit of 10. They are sent as cam_sources, yet the expected message
  // begins with mic_sources, as it does for the empty source name.
  const std::string names11 = R"(["a","b","c","d","e","f","g","h","i","j","k"])";
  // The wrong types come first, then values of the right type that break a rule. Many of those sit
  // just past a limit: 3601 for a countdown of up to 3600 seconds, 101 characters for a scene name
  // of up to 100, 601 for a stop delay of up to 600.
  const Case refused[] = {
      {R"({"countdown_s":"10"})", "countdown_s: must be a whole number of 0 or more."},
      {R"({"countdown_s":-1})", "countdown_s: must be a whole number of 0 or more."},
      {R"({"countdown_s":5})", "countdown_s: 10 seconds to 1 hour, or 0 for no countdown."},
      {R"({"countdown_s":3601})", "countdown_s: 10 seconds to 1 hour, or 0 for no countdown."},
      {R"({"alerts_on":null})", "alerts_on: must be true or false."},
      {R"({"at_zero":5})", "at_zero: must be text."},
      {R"({"mic_sources":"Mic"})", "mic_sources: must be a list."},
      {R"({"platforms":["twitch","myspace"]})", "platforms: must be a list."},
      // In name order, the first member that doesn't fit is the one named.
      {R"({"zz":1,"stop_delay_s":"x","alerts_on":"x"})", "alerts_on: must be true or false."},
      {R"({"live_scene":")" + std::string(101, 'x') + R"("})", "live_scene: a scene name of 1 to 100 characters."},
      {R"({"ending_scene":"a\u0007b"})", "ending_scene: a scene name of 1 to 100 characters."},
      {R"({"at_zero":{"chat":"two\nlines"}})", "at_zero.chat: 1 to 400 characters on one line, or turn it off."},
      {R"({"recap_message":"  "})", "recap_message: 1 to 400 characters, or turn it off."},
      {R"({"cam_sources":)" + names11 + "}", "mic_sources: 10 sources at most each."},
      {R"({"cam_sources":[""]})", "mic_sources: source names are 1 to 100 characters."},
      {R"({"stop_delay_s":601})", "stop_delay_s: 0 to 600 seconds."},
      {R"({"min_disk_gb":10001})", "min_disk_gb: up to 10000 GB."},
      {R"({"watch":{"mic_silent_s":20}})", "watch.mic_silent_s: 30 to 1800 seconds, or 0 for off."},
      {R"({"watch":{"camera_black_s":601}})", "watch.camera_black_s: 5 to 600 seconds, or 0 for off."},
      {R"({"watch":{"destination_down_s":9}})", "watch.destination_down_s: 10 to 600 seconds, or 0 for off."},
      {R"({"preset_id":"01HZZZZZZZZZZZZZZZZZZZZZZZ"})", "preset_id: that preset doesn't exist any more."},
  };
  // The cases share one server and nothing is reset between them, so a body accepted by mistake
  // would also fail the comparison with before.
  for (const auto& c : refused) {
    const auto a = call("PUT", "/show/config", c.body);
    EXPECT_EQ(a.status, 400) << c.body;
    EXPECT_EQ(code(a), "invalid") << c.body;
    EXPECT_EQ(message(a), c.message) << c.body;
    EXPECT_TRUE(a.body["error"]["hint"].is_null()) << c.body;
  }
  const auto recap = call("PUT", "/show/config", R"({"recap_message":"Thanks {nope"})");
  EXPECT_EQ(recap.status, 400);
  // Only the start is compared, which leaves the character position and the rest of the
  // explanation free to change.
  EXPECT_TRUE(message(recap).starts_with("recap_message: a '{' at character ")) << recap.text;
  // An array is valid JSON but not an object, so it is refused while the body is read and the
  // message names no settings member. The unclosed text after it isn't JSON at all and gets a
  // third wording.
  const auto array = call("PUT", "/show/config", R"(["countdown_s"])");
  EXPECT_EQ(array.status, 400);
  EXPECT_TRUE(message(array).starts_with("A field is missing or wrong: ")) << array.text;
  EXPECT_EQ(message(call("PUT", "/show/config", "{countdown_s")), "The request isn't valid JSON.");

  EXPECT_EQ(stored(), before) << "a refused change saves nothing";
  // The unsigned 10 is the value set at the top, so the copy in force is checked along with the
  // stored one.
  EXPECT_EQ(engine_->studio().show().countdown_s, 10u);
}

TEST_F(ShowConfigRoutesTest, APresetIdMustNameASavedPreset) {
  core::Preset preset;
  preset.name = "Evening";
  preset.info.title = "Late night build";
  // The patch must use the id found in the saved result, not one from the preset built above,
  // which never sets it.
  auto saved = run(engine::save_stream_info_preset(*engine_, preset, true));
  ASSERT_TRUE(saved);
  const auto a = call("PUT", "/show/config", R"({"preset_id":")" + saved->id + R"("})");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(engine_->studio().show().preset_id, saved->id);
  // Ids are matched exactly, and a blank one is none.
  std::string other_case = saved->id;
  // Flips the case of the first letter only: XOR with 0x20 turns 'A' (0x41) into 'a' (0x61) and
  // back. An id made of digits alone would stay the same, and ASSERT_NE stops the test there
  // before it sends the valid id again.
  for (char& c : other_case) {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      c = static_cast<char>(c ^ 0x20);
      break;
    }
  }
  ASSERT_NE(other_case, saved->id);
  EXPECT_EQ(call("PUT", "/show/config", R"({"preset_id":")" + other_case + R"("})").status, 400);
  // A blank id is accepted and answered as null, unlike an unknown id, which is refused.
  EXPECT_EQ(call("PUT", "/show/config", R"({"preset_id":" "})").body["preset_id"], nullptr);
}

// Guards against lost updates: if two patches both started from the same settings, the later write
// would put back the old value of the member the earlier one changed.
TEST_F(ShowConfigRoutesTest, PatchesSentTogetherAreAppliedOneAfterTheOther) {
  // Each member is changed by its own request, all at once: none may be lost.
  std::string cmd;
  for (const char* body : {R"({"countdown_s":20})", R"({"stop_delay_s":40})", R"({"min_disk_gb":50})",
                           R"({"alerts_on":false})", R"({"live_scene":"Live"})", R"({"cam_sources":["Cam"]})"}) {
    // The trailing & puts each curl in the background, so the requests overlap, and the final wait
    // holds the shell until they have all ended. Quoting keeps the JSON's quotes and braces from
    // being read by the shell.
    cmd += "curl -s -o /dev/null -X PUT -H " + shell_quoted("Authorization: Bearer " + session()) +
           " -H 'Content-Type: application/json' --data-binary " + shell_quoted(body) + " " +
           shell_quoted(base_ + "/api/v1/show/config") + " & ";
  }
  // A bare wait returns 0 whatever its jobs returned, so this status only shows that the shell
  // ran. The member checks below are what prove that each patch landed.
  ASSERT_EQ(run_command(cmd + "wait").status, 0);
  const core::ShowConfig in_force = engine_->studio().show();
  EXPECT_EQ(in_force.countdown_s, 20u);
  EXPECT_EQ(in_force.stop_delay_s, 40u);
  EXPECT_EQ(in_force.min_disk_gb, 50u);
  EXPECT_FALSE(in_force.alerts_on);
  EXPECT_EQ(in_force.live_scene, "Live");
  EXPECT_EQ(in_force.cam_sources, std::vector<std::string>{"Cam"});
  // The last document written must also be the last one put in force, or the settings would differ
  // after a restart.
  EXPECT_EQ(stored(), json::to_text(in_force));
}

TEST_F(ShowConfigRoutesTest, KeysNeedGoLiveToChangeTheShow) {
  // An empty patch is valid, so the status here depends on the key's scope alone.
  EXPECT_EQ(call("PUT", "/show/config", "{}", api_key({core::ApiKeyScope::StudioControl})).status, 403);
  EXPECT_EQ(call("PUT", "/show/config", "{}", api_key({core::ApiKeyScope::GoLive})).status, 200);
  EXPECT_EQ(call("GET", "/show/config", "", api_key({core::ApiKeyScope::GoLive})).status, 200);
}

}  // namespace
}  // namespace corvalith::server
