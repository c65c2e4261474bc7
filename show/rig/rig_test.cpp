/*
 * Exercises the rig functions against both backends: a Studio host seeded from one scene
 * collection, and OBS, played by a fake that listens on a port and answers through a callback. A
 * test first attaches the host or points the engine at a fake, then gets a Rig from
 * rig_require_studio_running and hands it to the call it checks. Results are checked from both
 * ends: the value that comes back, and what the backend saw, as a command count, a request list or
 * the stored document. Results often nest an optional in an expected, so a source or scene that
 * isn't there reads as a successful answer holding nothing.
 */
#include "show/rig/rig.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/value.hpp"
#include "obs/control/obs_rig_requests.hpp"
#include "obs/testing/fake_obs.hpp"
#include "show/testing/rig_testing.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::show {
namespace {

using engine::EngineError;
using obs::testing::FakeObs;
using obs::testing::FakeReply;
using studio::testing::parse;
using testing::StageHost;

// Live: a camera inside a group (hidden on purpose in one copy), a mic and an
// image that has no "visible" member. Sound: a mic and desktop audio only.
// Nest: only the scene Live. Loop1 and Loop2 contain each other and nothing else.
constexpr std::string_view kCollection = R"j({"sources":[
  {"id":"v4l2_input","name":"Cam"},
  {"id":"pulse_input_capture","name":"Mic","volume":0.5,"muted":false},
  {"id":"pulse_output_capture","name":"Desk"},
  {"id":"image_source","name":"Logo"},
  {"id":"group","name":"G","settings":{"items":[{"id":5,"name":"Cam"},{"id":4,"name":"Cam","visible":false}]}},
  {"id":"scene","name":"Live","settings":{"items":[{"id":1,"name":"G","visible":true},{"id":2,"name":"Mic","visible":true},
     {"id":3,"name":"Logo"}]}},
  {"id":"scene","name":"Sound","settings":{"items":[{"id":1,"name":"Mic","visible":true},{"id":2,"name":"Desk","visible":true}]}},
  {"id":"scene","name":"HiddenCam","settings":{"items":[{"id":1,"name":"Cam","visible":false},{"id":2,"name":"Mic","visible":true}]}},
  {"id":"scene","name":"Nest","settings":{"items":[{"id":1,"name":"Live","visible":true}]}},
  {"id":"scene","name":"Loop1","settings":{"items":[{"id":1,"name":"Loop2","visible":true}]}},
  {"id":"scene","name":"Loop2","settings":{"items":[{"id":1,"name":"Loop1","visible":true}]}}],
  "current_program_scene":"Sound","current_scene":"Sound",
  "transitions":[],"current_transition":"Cut"})j";

// An error of another kind comes back as its text in brackets, so a failed comparison with a code
// such as "studio_stopped" prints what really happened.
std::string code_of(const EngineError& e) {
  if (const auto* r = e.as<EngineError::Record>()) return r->record.code;
  return "(" + engine::to_text(e) + ")";
}
// Only for an error known to hold a Record: the pointer is dereferenced without a test. Use the
// reference only while the result that owns the error is alive.
const engine::ErrorRecord& record_of(const EngineError& e) { return e.as<EngineError::Record>()->record; }

class RigTest : public testing::RigFixture {
 protected:
  std::shared_ptr<testing::StageHost> attach_studio() { return attach(kCollection); }
  // Call attach_studio first. A null obs() is what marks the Studio path. The checks are EXPECT
  // because ASSERT macros can only be used in functions that return void.
  Rig studio_rig() {
    auto rig = run(rig_require_studio_running(*engine_));
    EXPECT_TRUE(rig.has_value());
    EXPECT_EQ(rig->obs(), nullptr);
    return std::move(*rig);
  }
};

// Both backends are reachable here, so the result shows which is preferred. The empty request list
// proves more than the name does: OBS wasn't even probed before the Studio was chosen.
TEST_F(RigTest, TheRunningStudioWinsAndOBSIsNotContacted) {
  FakeObs obs([](const std::string&, const json::Value&) { return FakeReply{}; });
  point_obs_at(obs.port());
  attach_studio();
  auto rig = studio_rig();
  EXPECT_EQ(rig_name(rig), "The Studio");
  EXPECT_TRUE(obs.requests().empty());
}

TEST_F(RigTest, WithoutTheStudioOnlyARefusedPasswordIsNotStudioStopped) {
  auto host = attach_studio();
  // The host stays attached but isn't open, so the Studio is ruled out by its state and the search
  // has to go on to OBS.
  host->open = false;
  FakeObs locked([](const std::string&, const json::Value&) { return FakeReply{}; }, {.password = "right"});
  FakeObs silent([](const std::string&, const json::Value&) { return FakeReply{}; }, {.silent = true});
  FakeObs open([](const std::string&, const json::Value&) { return FakeReply{}; });
  struct Case {
    const char* what;
    // Port 0 stands for "no OBS at all": it picks point_obs_nowhere in the loop and is never
    // passed on as a port.
    std::uint16_t port;
    std::optional<std::string> password;
    std::string code;  // empty: an OBS rig
  };
  // Silence and a missing listener both end as "studio_stopped", since neither shows that OBS is
  // in use. A wrong password proves that an OBS is there, so it keeps its own code,
  // "obs_password", and the user isn't told to start the Studio.
  for (const auto& c : {Case{"nothing listens", 0, std::nullopt, "studio_stopped"},
                        Case{"wrong password", locked.port(), "wrong", "obs_password"},
                        Case{"never answers within the limit", silent.port(), std::nullopt, "studio_stopped"},
                        Case{"OBS open", open.port(), std::nullopt, ""}}) {
    SCOPED_TRACE(c.what);
    if (c.port == 0) {
      point_obs_nowhere();
    } else {
      point_obs_at(c.port, c.password);
    }
    // Only the silent one is cut short; the others keep the real limit, so a busy machine can't fail them.
    const auto limit = c.port == silent.port() ? std::chrono::milliseconds(300) : kObsRigLimit;
    auto rig = run(rig_require_studio_running(*engine_, limit));
    // The success case ends here because the checks below read rig.error(), which exists only when
    // no rig was found.
    if (c.code.empty()) {
      ASSERT_TRUE(rig.has_value()) << engine::to_text(rig.error());
      EXPECT_EQ(rig_name(*rig), "OBS");
      continue;
    }
    ASSERT_FALSE(rig.has_value());
    EXPECT_EQ(code_of(rig.error()), c.code);
    const auto& r = record_of(rig.error());
    // The two kinds differ as well as the codes: a stopped Studio is a Conflict, a refused
    // password is Unavailable.
    if (c.code == "studio_stopped") {
      EXPECT_EQ(r.kind, engine::ErrorKind::Conflict);
      EXPECT_EQ(r.message, "Studio isn't started.");
      EXPECT_EQ(r.hint, "Start it in Go live, or open OBS if you use OBS.");
    } else {
      EXPECT_EQ(r.kind, engine::ErrorKind::Unavailable);
    }
  }
}

TEST_F(RigTest, StudioPathReadsAndChangesTheSceneCollection) {
  auto host = attach_studio();
  auto rig = studio_rig();

  auto state = run(rig_current_state(*engine_, rig));
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->current, "Sound");
  // The scenes keep the order of the collection. "G" is left out because it is a group, although
  // it holds items as a scene does.
  EXPECT_EQ(state->scenes, (std::vector<std::string>{"Live", "Sound", "HiddenCam", "Nest", "Loop1", "Loop2"}));
  ASSERT_TRUE(run(rig_scene_action(*engine_, rig, "Live")).has_value());
  EXPECT_EQ(run(rig_current_state(*engine_, rig))->current, "Live");

  // Inside the group, the first Cam of the answer (top first: the hidden one) decides; an
  // item without "visible" shows.
  EXPECT_EQ(*run(rig_source_visible(*engine_, rig, "Live", "Cam")), std::optional<bool>(false));
  EXPECT_EQ(*run(rig_source_visible(*engine_, rig, "Live", "Logo")), std::optional<bool>(true));
  // Names are compared with case, so "cam" finds nothing. The call still succeeds; only the
  // optional inside is empty.
  EXPECT_EQ(*run(rig_source_visible(*engine_, rig, "Live", "cam")), std::nullopt);

  // The change must reach the same item that the read picked. Id 4 is hidden and id 5 already
  // shows, so if the change went to id 5 the read below would still give false.
  ASSERT_TRUE(run(rig_set_source_visible(*engine_, rig, "Live", "Cam", true)).has_value());
  EXPECT_EQ(*run(rig_source_visible(*engine_, rig, "Live", "Cam")), std::optional<bool>(true));

  // Counted here so that the commands sent by the steps above don't enter the comparison.
  const auto before = host->commands();
  auto missing = run(rig_set_source_visible(*engine_, rig, "Live", "Desk", true));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(record_of(missing.error()),
            (engine::ErrorRecord{engine::ErrorKind::Invalid, "invalid", "\"Desk\" isn't in \"Live\".", std::nullopt}));
  EXPECT_EQ(host->commands(), before + 1);  // the listing only, no change sent

  // Only the muted state changes; the volume stays.
  ASSERT_TRUE(run(rig_audio_source(*engine_, rig, "Mic", true)).has_value());
  // Read from the stage's own document and not through the rig, so the check doesn't depend on the
  // code it tests. The collection starts Mic at volume 0.5 and not muted, so exactly one of the
  // two values may differ.
  const json::Value doc = studio::testing::document_of(*host->stage);
  for (const auto& s : doc["sources"]) {
    if (s["name"] != "Mic") continue;
    EXPECT_EQ(s["muted"], true);
    EXPECT_EQ(s["volume"], 0.5);
  }

  auto gone = run(rig_scene_action(*engine_, rig, "Nowhere"));
  ASSERT_FALSE(gone.has_value());
}

TEST_F(RigTest, StudioPathTellsWhetherAScenesShowsAPicture) {
  attach_studio();
  auto rig = studio_rig();
  struct Case {
    const char* scene;
    // Nothing when the scene doesn't exist, which is neither empty nor showing.
    std::optional<bool> empty;
  };
  // Sound holds audio sources alone, and HiddenCam's camera is not visible, so both are empty.
  // Live shows a camera in its group and a logo, and Nest shows them through Live. Loop1 and Loop2
  // hold only each other, so the walk has to notice a scene it has already seen, or it would not
  // end.
  for (const auto& c : {Case{"Sound", true}, Case{"HiddenCam", true}, Case{"Live", false}, Case{"Nest", false},
                        Case{"Loop1", true}, Case{"Nowhere", std::nullopt}}) {
    SCOPED_TRACE(c.scene);
    EXPECT_EQ(*run(rig_scene_is_empty(*engine_, rig, c.scene)), c.empty);
  }
}

TEST_F(RigTest, StudioPathStreamStateAndReplaySave) {
  auto host = attach_studio();
  auto rig = studio_rig();
  EXPECT_FALSE(*run(rig_stream_status(*engine_, rig)));  // no "active" member
  host->stream = parse(R"({"active":true})");
  EXPECT_TRUE(*run(rig_stream_status(*engine_, rig)));

  // The last replay's path comes from the statistics, and the call takes no rig. A value of the
  // wrong type, the number 7 below, reads as no path instead of failing.
  host->statistics = parse(R"({"replay":{"last":"/clips/a.mkv"}})");
  EXPECT_EQ(run(rig_last_replay_path(*engine_)), std::optional<std::string>("/clips/a.mkv"));
  host->statistics = parse(R"({"replay":{"last":7}})");
  EXPECT_EQ(run(rig_last_replay_path(*engine_)), std::nullopt);

  auto saved = run(rig_save_replay(*engine_, rig));
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved, std::nullopt);  // the Studio path never names the file
  // Counted at the host, because the returned value is empty and can't show that a save was really
  // asked for.
  EXPECT_EQ(host->saves, 1);
}

// An OBS with three scenes listed by index 0, 2, 1, and a replay buffer the test
// turns on and off.
struct ScriptedObs {
  // Atomic because the test writes it while the fake's handler may be reading it on another
  // thread.
  std::atomic<bool> replay_running = false;
  FakeReply operator()(const std::string& type, const json::Value& data) const {
    // Requests without a scene name, such as GetSceneList, leave this empty and match on the type
    // alone.
    const auto scene = data.is_object() && data.contains("sceneName") ? data["sceneName"].get<std::string>() : "";
    if (type == "GetSceneList") {
      return {100, parse(R"({"currentProgramSceneName":"B","scenes":[
        {"sceneName":"A","sceneIndex":0},{"sceneName":"C","sceneIndex":2},{"sceneName":"B","sceneIndex":1}]})")};
    }
    if (type == "GetSceneItemList") {
      // Two items share the name Cam, with ids 2 and 3, so a test can tell which one a lookup by
      // name picks.
      if (scene == "A") {
        return {100, parse(R"({"sceneItems":[{"sceneItemId":1,"sourceName":"Mic","inputKind":"wasapi_input_capture"},
          {"sceneItemId":2,"sourceName":"Cam","inputKind":"dshow_input"},{"sceneItemId":3,"sourceName":"Cam","inputKind":"dshow_input"}]})")};
      }
      if (scene == "B") return {100, parse(R"({"sceneItems":[{"sceneItemId":1,"sourceName":"A"}]})")};
      if (scene == "C") return {100, parse(R"({"sceneItems":[{"sceneItemId":1,"sourceName":"Mic","inputKind":"wasapi_input_capture"}]})")};
      // A scene the script doesn't know is refused with 600, obs-websocket's "resource not found".
      // That is how "Nowhere" becomes a missing scene.
      return {600, json::Value::object()};
    }
    if (type == "GetSceneItemEnabled") {
      // In A, the camera with id 2 is hidden and id 3 shows.
      const bool on = !(scene == "A" && data["sceneItemId"] == 2);
      json::Value d = json::Value::object();
      d["sceneItemEnabled"] = on;
      return {100, d};
    }
    if (type == "SetCurrentProgramScene") return {scene == "Nowhere" ? std::uint16_t(600) : std::uint16_t(100)};
    // 501 is obs-websocket's "output not running", the answer to a save while the replay buffer is
    // off.
    if (type == "SaveReplayBuffer") return {replay_running ? std::uint16_t(100) : std::uint16_t(501)};
    if (type == "GetLastReplayBufferReplay") return {100, parse(R"({"savedReplayPath":"/obs/r.mkv"})")};
    // Requests not listed above succeed with no data. SetSceneItemEnabled ends here, and the test
    // checks it from the recorded request instead.
    return {100, json::Value::object()};
  }
};

TEST_F(RigTest, ObsPathSpeaksObsWebsocket) {
  // The atomic member makes ScriptedObs impossible to copy, so the handler captures a shared
  // pointer. It also lets the test flip replay_running on the very object that answers.
  auto script = std::make_shared<ScriptedObs>();
  FakeObs obs([script](const std::string& t, const json::Value& d) { return (*script)(t, d); });
  point_obs_at(obs.port());
  auto rig = run(rig_require_studio_running(*engine_));
  ASSERT_TRUE(rig.has_value());

  auto state = run(rig_current_state(*engine_, *rig));
  // Scenes come back by falling index and not in the order of the reply: C has 2, B has 1 and A
  // has 0.
  EXPECT_EQ(*state, (RigState{"B", {"C", "B", "A"}}));

  // The first item of that source decides, both to read and to change.
  EXPECT_EQ(*run(rig_source_visible(*engine_, *rig, "A", "Cam")), std::optional<bool>(false));
  EXPECT_EQ(*run(rig_source_visible(*engine_, *rig, "A", "Logo")), std::nullopt);
  ASSERT_TRUE(run(rig_set_source_visible(*engine_, *rig, "A", "Cam", true)).has_value());
  const auto sent = obs.request_data();
  // The change is the last request, so nothing is asked after it. Id 2 is the first Cam in the
  // list; id 3 bears the same name and must not be the one sent.
  EXPECT_EQ(obs.requests().back(), "SetSceneItemEnabled");
  EXPECT_EQ(sent.back()["sceneItemId"], 2);
  EXPECT_EQ(sent.back()["sceneItemEnabled"], true);

  const auto asked = obs.requests().size();
  auto missing = run(rig_set_source_visible(*engine_, *rig, "A", "Logo", true));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(record_of(missing.error()).message, "\"Logo\" isn't in \"A\".");
  EXPECT_EQ(obs.requests().size(), asked + 1);  // the listing only

  auto gone = run(rig_scene_action(*engine_, *rig, "Nowhere"));
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(code_of(gone.error()), "obs_refused");
  // The refusal has to name the scene, so the check looks for the name and leaves the wording
  // around it free.
  EXPECT_NE(record_of(gone.error()).message.find("Nowhere"), std::string::npos);

  // A: mic plus a showing camera; B: only scene A nested; C: a mic alone.
  EXPECT_EQ(*run(rig_scene_is_empty(*engine_, *rig, "A")), std::optional<bool>(false));
  EXPECT_EQ(*run(rig_scene_is_empty(*engine_, *rig, "B")), std::optional<bool>(false));
  EXPECT_EQ(*run(rig_scene_is_empty(*engine_, *rig, "C")), std::optional<bool>(true));
  // The 600 for the item list is turned into an empty optional here, while the same status on a
  // scene switch above is an error.
  EXPECT_EQ(*run(rig_scene_is_empty(*engine_, *rig, "Nowhere")), std::nullopt);

  auto stopped = run(rig_save_replay(*engine_, *rig));
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(code_of(stopped.error()), "obs_refused");
  EXPECT_EQ(record_of(stopped.error()).message, "OBS answered with an error: " + std::string(obs::kReplayBufferStopped));
  // The same rig is used again: the refusal before left nothing behind that blocks a later save.
  // This time a path comes back, which the Studio path never gives.
  script->replay_running = true;
  EXPECT_EQ(*run(rig_save_replay(*engine_, *rig)), std::optional<std::string>("/obs/r.mkv"));
}

}  // namespace
}  // namespace corvalith::show
