/*
 * Calls the side output routes and pins the status and text of each answer. Tables of bodies go
 * through check, which posts them in order, so a case can rely on the state that the one before it
 * left. The camera and NDI tests begin without a stage, where a start is refused, and then open a
 * small one to reach the answers that lie beyond the body checks. Later tests cover a real
 * recording that is split, the scopes of API keys, the schemas, and a server that has no Studio.
 */
#include "server/routes/studio/outputs/side_output_routes.hpp"

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "camshare/camera_layout.hpp"
#include "server/routes/studio/state_studio_fixture.hpp"
#include "server/testing/schema_check.hpp"
#include "studio/host/outputs/camera_system_testing.hpp"
#include "studio/services/virtual_camera.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::server {
namespace {

using testing::StateStudioRoutesTest;

// One row of a table: a body to post and the status and text that must come back.
struct Case {
  std::string body;
  int status;
  std::string answer;  // the body text, or an error's code and message as "code: message"
};

// Flattens an answer to one string so that a table can hold both kinds: an error becomes its code
// and message, as in "studio_failed: Nothing is recording.", and another reply stays its raw text.
// A success case therefore compares the exact JSON, with its member order and spacing.
std::string seen(const Answer& a) {
  if (a.body.is_object() && a.body.contains("error")) {
    return a.body["error"]["code"].get<std::string>() + ": " + a.body["error"]["message"].get<std::string>();
  }
  return a.text;
}

// The camera's source and the NDI output's name are refused with this same sentence, so it says
// "name" even where the body's member is called source.
const std::string kNameRule = "invalid: name: 1 to 100 letters on one line.";
const std::string kStopped = "studio_stopped: Start the Studio first.";

class SideOutputRoutesTest : public StateStudioRoutesTest {
 protected:
  // Posts each case in table order and goes on after a mismatch, since the EXPECT macros don't end
  // the test. One bad case can make later ones fail too when they build on its state.
  void check(const std::string& path, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      const auto a = call("POST", path, c.body);
      EXPECT_EQ(a.status, c.status) << path << " " << c.body << " -> " << a.text;
      // An answer ending in ": " stands for every text that begins with it.
      if (c.answer.ends_with(": ")) {
        // For "invalid: A field is missing or wrong: " only this start is pinned; the detail after
        // it is free to change.
        EXPECT_TRUE(seen(a).starts_with(c.answer)) << path << " " << c.body << " -> " << seen(a);
      } else {
        EXPECT_EQ(seen(a), c.answer) << path << " " << c.body;
      }
    }
  }
  // Puts a stage into the Studio's state with one scene, Main, that holds the colour source Blue.
  // Main is both the current and the program scene, so a camera can be started by that name or
  // with no source at all. Tests call this midway, because the answers before it are those of a
  // stopped Studio.
  void open_studio() {
    studio_->with_state([](studio::StudioState& s) {
      s.stage = studio::testing::stage_of(
          R"({"current_program_scene":"Main","current_scene":"Main","sources":[
            {"id":"color_source_v3","versioned_id":"color_source_v3","name":"Blue","settings":{"color":4294901760,"width":64,"height":36}},
            {"id":"scene","versioned_id":"scene","name":"Main","settings":{"id_counter":1,"items":[{"name":"Blue","id":1}]}}]})",
          studio::Canvas{64, 36, 30});
    });
  }
};

TEST_F(SideOutputRoutesTest, TheVirtualCameraChecksItsSourceThenAnswersTheStudio) {
  // The process id keeps the section apart from that of another test run on the same machine. The
  // name is set outside the fixture, so the last line of the test has to put the usual one back.
  studio::set_camera_section_name_for_tests("Local\\CorvalithCameraRouteTest" + std::to_string(::getpid()));
  // The longest name allowed: with one more x it makes 101 letters and gets 400, while alone it
  // passes the rule and only fails the lookup, with 404.
  const std::string hundred(100, 'x');
  // No stage is open yet. A stop succeeds anyway, a bad body gets 400, and only a sound start gets
  // as far as 409, which shows that the body is checked before the Studio is asked. An array is
  // read by position, so [false,null] means on false and source null. Unknown members are ignored,
  // but a repeated one is refused.
  check("/studio/engine/virtualcam",
        {
            {R"({"on":false})", 200, R"({"active":false})"},
            {R"([false,null])", 200, R"({"active":false})"},
            {R"({"on":false,"source":null,"extra":1})", 200, R"({"active":false})"},
            // The name is checked for a stop too, and never trimmed.
            {R"({"on":false,"source":""})", 400, kNameRule},
            {R"({"on":true,"source":" Main"})", 400, kNameRule},
            {R"({"on":true,"source":"Ma\nin"})", 400, kNameRule},
            {R"({"on":true,"source":")" + hundred + "x\"}", 400, kNameRule},
            {R"({"on":true})", 409, kStopped},
            {R"({"on":"yes"})", 400, "invalid: A field is missing or wrong: "},
            {R"({"source":"Main"})", 400, "invalid: A field is missing or wrong: "},
            {R"({"on":true,"source":5})", 400, "invalid: A field is missing or wrong: "},
            {R"({"on":true,"on":false})", 400, "invalid: A field is missing or wrong: "},
            {R"({"on":)", 400, "invalid: The request isn't valid JSON."},
        });
  open_studio();
  // In this order the cases take the camera from off to on, on again and off, so the test leaves
  // none running.
  check("/studio/engine/virtualcam",
        {
            {R"({"on":true,"source":")" + hundred + "\"}", 404,
             "studio_no_source: There's no source called \"" + hundred + "\"."},
            {R"({"on":true,"source":"Main"})", 200, R"({"active":true,"every_app":false})"},
            {R"({"on":true})", 200, R"({"active":true,"every_app":false})"},  // a restart on the program
            {R"({"on":false})", 200, R"({"active":false})"},
        });
  studio::set_camera_section_name_for_tests(std::string(camshare::kDirectShowSection));
}

// The set-up's consent tool is a stand-in; a running camera starts again after
// a change and is left alone when the change is refused.
TEST_F(SideOutputRoutesTest, TheCameraForEveryAppIsReadSetUpAndRefusedWithItsSentence) {
  studio::set_camera_section_name_for_tests("Local\\CorvalithCameraSetupRouteTest" + std::to_string(::getpid()));
  studio::testing::FakeCameraSystem fake;
  // The fake goes in before the first request, so that the reads and changes below meet it and not
  // the machine's own set-up.
  studio_->with_state([&](studio::StudioState&) { studio_->camera_system = fake.system(); });
  const std::string kFacts = R"({"every_app_on":false,"every_app_possible":false,"store":false})";
  EXPECT_EQ(call("GET", "/studio/engine/virtualcam/setup").text, kFacts);
  // Before the fake's install step, turning it on is refused with 422 and a sentence that says
  // what to install, while turning it off has nothing to undo and returns the unchanged facts.
  check("/studio/engine/virtualcam/setup",
        {
            {"{}", 400, "invalid: A field is missing or wrong: "},
            {R"({"every_app":"yes"})", 400, "invalid: A field is missing or wrong: "},
            {R"({"every_app":true,"every_app":false})", 400, "invalid: A field is missing or wrong: "},
            {R"({"every_app":true})", 422,
             "studio_failed: Corvalith Camera needs the v4l2loopback module: install it (the v4l2loopback-dkms "
             "package on Debian and Ubuntu), then try again."},
            {R"({"every_app":false})", 200, kFacts},
        });
  fake.install();
  open_studio();
  // An ASSERT, because the checks below are about a camera that is already running and mean
  // nothing without one.
  ASSERT_EQ(call("POST", "/studio/engine/virtualcam", R"({"on":true})").status, 200);
  // The fake's "126" comes back as the closed prompt.
  fake.answer("126");
  check("/studio/engine/virtualcam/setup",
        {{R"({"every_app":true})", 422, "studio_failed: The system didn't allow it: the prompt was closed."}});
  EXPECT_TRUE(studio_->with_state([](studio::StudioState& s) { return s.virtual_camera.has_value(); }));
  // With "0" the change goes through, and every_app_possible is now true because of the install
  // step.
  fake.answer("0");
  check("/studio/engine/virtualcam/setup",
        {{R"({"every_app":true,"extra":1})", 200, R"({"every_app_on":true,"every_app_possible":true,"store":false})"}});
  EXPECT_TRUE(studio_->with_state([](studio::StudioState& s) { return s.virtual_camera.has_value(); }));
  // Without a Studio a running camera can't start again; the change itself stays.
  studio_->with_state([](studio::StudioState& s) { s.stage.reset(); });
  check("/studio/engine/virtualcam/setup", {{R"({"every_app":false})", 409, kStopped}});
  // A caller that gets the 409 must read the set-up again: every_app_on has gone from true to
  // false although the reply was an error.
  EXPECT_EQ(call("GET", "/studio/engine/virtualcam/setup").text, R"({"every_app_on":false,"every_app_possible":true,"store":false})");
  EXPECT_FALSE(studio_->with_state([](studio::StudioState& s) { return s.virtual_camera.has_value(); }));
  studio::set_camera_section_name_for_tests(std::string(camshare::kDirectShowSection));
}

TEST_F(SideOutputRoutesTest, NdiChecksItsNameThenAnswersTheStudio) {
  const std::string hundred(100, 'n');
  // Here 100 letters pass the name rule and stop at 409 for lack of a Studio, and 101 are refused
  // with 400. A stop needs no Studio, yet a bad name spoils even a stop.
  check("/studio/engine/ndi",
        {
            {R"({"on":false})", 200, R"({"active":false,"name":null})"},
            {R"({"on":false,"name":""})", 400, kNameRule},
            {R"({"on":true,"name":"Desk "})", 400, kNameRule},
            {R"({"on":true,"name":"a\tb"})", 400, kNameRule},
            {R"({"on":true,"name":")" + hundred + "n\"}", 400, kNameRule},
            {R"({"on":true,"name":")" + hundred + "\"}", 409, kStopped},
            {R"({"on":true})", 409, kStopped},
            {R"({"name":"Desk"})", 400, "invalid: A field is missing or wrong: "},
        });
  // An open stage takes the 409 away, so the start now gets the answer about NDI itself.
  open_studio();
  const auto refused = call("POST", "/studio/engine/ndi", R"({"on":true,"name":"Desk"})");
  EXPECT_EQ(refused.status, 422);
  // This build's Studio has no NDI sender: it says so, never a made-up start.
  EXPECT_EQ(seen(refused),
            "studio_not_supported: NDI isn't here yet: Corvalith's NDI support comes with its Studio services.");
  // The refused start left nothing on, and switching off still answers with the same inactive
  // state.
  EXPECT_EQ(call("POST", "/studio/engine/ndi", R"({"on":false})").text, R"({"active":false,"name":null})");
}

TEST_F(SideOutputRoutesTest, AChapterNameIsCheckedBeforeTheRecordingIsAsked) {
  const std::string hundred(100, 'c');
  // A chapter name is looser than a source name: it may be missing or only spaces, but a tab, a
  // line break or a 101st character is refused. No stage is opened here, and the answer is still
  // 422 about the recording, not the 409 that a start gets.
  check("/studio/engine/record/chapter",
        {
            {R"({"name":")" + hundred + "c\"}", 400, "invalid: name: up to 100 characters, or empty for a number."},
            {R"({"name":"a\tb"})", 400, "invalid: name: up to 100 characters, or empty for a number."},
            {R"({"name":"a\nb"})", 400, "invalid: name: up to 100 characters, or empty for a number."},
            {R"({"name":5})", 400, "invalid: A field is missing or wrong: "},
            // What passes the check reaches the Studio, which has no recording.
            {R"({"name":")" + hundred + "\"}", 422, "studio_failed: Nothing is recording."},
            {R"({"name":"   "})", 422, "studio_failed: Nothing is recording."},
            {"{}", 422, "studio_failed: Nothing is recording."},
        });
}

TEST_F(SideOutputRoutesTest, ASplitGoesToTheRunningRecordingOrIsRefused) {
  // The split route needs no body, and without a recording it answers 422 even before a stage is
  // open.
  check("/studio/engine/record/split", {{"", 422, "studio_failed: Nothing is recording."}});
  open_studio();
  const auto folder = std::filesystem::temp_directory_path() / ("corvalith-split-route-" + std::to_string(::getpid()));
  // Starts the recording on the state directly and not through a route, so that the folder and
  // format are the test's own. The lambda hands back the first file's path, to compare with after
  // the split, or an empty path if nothing started.
  const auto first = studio_->with_state([&](studio::StudioState& s) {
    studio::StudioSettings settings;
    settings.record_folder = folder.string();
    settings.record_format = "mkv";
    settings.record_remux = false;
    s.settings = settings;
    auto started = studio::start_recording(s);
    // An EXPECT, because ASSERT can't be used in a lambda that returns a value; the empty path
    // ends the test below instead.
    EXPECT_TRUE(started) << (started ? "" : started.error());
    return s.recording ? s.recording->file() : std::filesystem::path();
  });
  // The steps after this dereference s.recording without a check, so the test must end here if
  // there is none.
  ASSERT_FALSE(first.empty());
  // The first file has its writer once the engine's first key frame came.
  for (int i = 0; i < 300; ++i) {
    // Looks at most 300 times with 50 ms between, about 15 seconds. The state is held only for
    // each look and not during the sleep. If the writer still isn't there, the loop just ends and
    // the split's status tells.
    const bool writing = studio_->with_state([](studio::StudioState& s) {
      const auto progress = s.recording->recording_progress();
      return progress && !progress->next_file_waiting;
    });
    if (writing) break;
    ::usleep(50'000);
  }
  const auto a = call("POST", "/studio/engine/record/split", "");
  EXPECT_EQ(a.status, 204) << a.text;
  // The recording itself goes on and only its file changes: a new path, in the same folder as the
  // first.
  const auto now = studio_->with_state([](studio::StudioState& s) { return s.recording->file(); });
  EXPECT_NE(now, first);
  EXPECT_EQ(now.parent_path(), first.parent_path());
  // Stopped before the folder is removed, so that the recording isn't still writing into it.
  studio_->with_state([](studio::StudioState& s) { (void)studio::stop_recording(s); });
  std::filesystem::remove_all(folder);
}

TEST_F(SideOutputRoutesTest, KeysNeedTheirScopeAndDevicesAreRefused) {
  using enum core::ApiKeyScope;
  // Three keys from narrow to wide. The widest shows that a route closed to Studio control keys
  // isn't opened by adding the other scopes listed here.
  const std::string read_only = api_key({ReadOnly});
  const std::string control = api_key({StudioControl});
  const std::string every = api_key({ReadOnly, Chat, Alerts, StudioControl, GoLive, Settings});
  struct Reach {
    std::string path;
    bool studio_control;  // the route table gives it to Studio control keys
  };
  for (const Reach& r : {Reach{"/studio/engine/virtualcam", true}, Reach{"/studio/engine/record/chapter", true},
                         Reach{"/studio/engine/record/split", true}, Reach{"/studio/engine/ndi", false},
                         Reach{"/studio/engine/virtualcam/setup", false}}) {
    EXPECT_EQ(call("POST", r.path, R"({"on":false})", read_only).status, 403) << r.path;
    // Only 403 or not 403 is compared, as {"on":false} doesn't suit each path: a key that is let
    // in may still get another error, such as 422 from a split with nothing recording.
    EXPECT_EQ(call("POST", r.path, R"({"on":false})", control).status != 403, r.studio_control) << r.path;
    EXPECT_EQ(call("POST", r.path, R"({"on":false})", every).status != 403, r.studio_control) << r.path;
    // The owner calling remotely is refused on these paths as well, by role and not by scope, even
    // where a Studio control key gets in.
    const auto [status, body] = remote_owner_call("POST", r.path, R"({"on":false})");
    EXPECT_EQ(status, 403u) << r.path << " " << body;
    EXPECT_NE(body.find("not_allowed_for_role"), std::string::npos) << body;
  }
}

TEST_F(SideOutputRoutesTest, RepliesMatchTheirSchemas) {
  const auto camera = call("POST", "/studio/engine/virtualcam", R"({"on":false})");
  const auto ndi = call("POST", "/studio/engine/ndi", R"({"on":false})");
  // There is one verdict per pair of schema name and JSON text. States that this test doesn't
  // bring about, such as an active NDI output, are written by hand, as are the request bodies.
  const auto verdicts = testing::check_bodies(testing::served_openapi(base_, session()),
                                              {{"VirtualCameraState", camera.text},
                                               {"VirtualCameraState", R"({"active":true,"every_app":true})"},
                                               {"NdiOutputState", ndi.text},
                                               {"NdiOutputState", R"({"active":true,"name":"Corvalith"})"},
                                               {"CameraBody", R"({"on":true,"source":"Main"})"},
                                               {"NdiBody", R"({"on":true,"name":null})"},
                                               {"ChapterBody", R"({"name":""})"},
                                               {"VirtualCameraSetup", call("GET", "/studio/engine/virtualcam/setup").text},
                                               {"CameraSetupBody", R"({"every_app":true})"}});
  for (const auto& v : verdicts) EXPECT_EQ(v, "ok");
}

// The server without the desktop: the body is still checked first.
TEST_F(CoreRoutesTest, StudioOutputsSayTheStudioRunsInTheApp) {
  // One body serves the four paths, because unknown members are ignored: the camera and NDI routes
  // read on, the set-up reads every_app, and the chapter route needs neither.
  for (const std::string path : {"/studio/engine/virtualcam", "/studio/engine/ndi", "/studio/engine/record/chapter",
                                 "/studio/engine/virtualcam/setup"}) {
    const auto a = call("POST", path, R"({"on":true,"every_app":true})");
    EXPECT_EQ(a.status, 422) << path;
    EXPECT_EQ(code(a), "studio_unavailable") << path;
    EXPECT_EQ(message(a), "The Studio runs in the Corvalith app on your computer. Open Corvalith there.");
    // A lone bracket gets 400 and not 422, so a broken body is reported before the absent Studio.
    EXPECT_EQ(call("POST", path, "[").status, 400) << path;
  }
  EXPECT_EQ(code(call("GET", "/studio/engine/virtualcam/setup")), "studio_unavailable");
}

}  // namespace
}  // namespace corvalith::server
