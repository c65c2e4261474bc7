/*
 * Builds whole checklists against fake producers and checks the microphone, camera and picture
 * rows that come out. The Studio tests put a MeteredHost or the plain collection behind the
 * engine; the OBS test points it at a FakeObs that answers by request type. build() stores the
 * settings in the engine and runs the checklist, and rows_with_prefix then picks the rows under
 * test by the start of their id. The host's tables must be filled in before build(), because the
 * checklist reads them while it runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/studio/studio_tools.hpp"
#include "obs/testing/fake_obs.hpp"
#include "show/preflight/preflight_checklist.hpp"
#include "show/testing/rig_testing.hpp"

namespace corvalith::show {
namespace {

using core::ChecklistFix;
using core::ChecklistRow;
using core::ChecklistStatus;
using obs::testing::FakeObs;
using obs::testing::FakeReply;

json::Value j(std::string_view text) { return json::parse_value(text).value(); }

// Live shows Cam and a hidden Cam2; Talk has sound only and is on air.
constexpr std::string_view kCollection = R"j({"sources":[
  {"id":"v4l2_input","name":"Cam"},
  {"id":"v4l2_input","name":"Cam2"},
  {"id":"image_source","name":"Logo"},
  {"id":"pulse_input_capture","name":"Mic"},
  {"id":"pulse_output_capture","name":"Desk"},
  {"id":"scene","name":"Live","settings":{"items":[{"id":1,"name":"Cam","visible":true},
     {"id":2,"name":"Cam2","visible":false},{"id":3,"name":"Logo","visible":true},{"id":4,"name":"Mic","visible":true}]}},
  {"id":"scene","name":"Talk","settings":{"items":[{"id":1,"name":"Mic","visible":true},{"id":2,"name":"Desk","visible":true}]}}],
  "current_program_scene":"Talk","current_scene":"Talk",
  "transitions":[],"current_transition":"Cut"})j";

// The Studio's sound listing, meters and camera probe answered from the
// test's tables; every other command runs on the real collection.
class MeteredHost final : public testing::StageHost {
 public:
  MeteredHost() : StageHost(kCollection) {}
  // Keyed by scene name. A scene without an entry is answered with an error, not with an empty
  // listing.
  std::map<std::string, json::Value> scene_audio;
  // While this is unset, CheckPictures goes on to StageHost like the other commands.
  std::optional<json::Value> pictures;
  // Reading number (from 0) to the meters' answer; none is a failed reading.
  std::function<std::optional<json::Value>(int)> levels = [](int) { return std::nullopt; };

  // The command is taken by value, so it lives in the coroutine's frame and the pointer c into it
  // stays valid.
  studio::HostTask<json::Value> run_command(studio::StudioCommand command) override {
    if (const auto* c = std::get_if<studio::command::SceneAudio>(&command)) {
      const auto it = scene_audio.find(c->scene);
      if (it == scene_audio.end()) co_return std::unexpected(std::string("no scene called \"" + c->scene + "\""));
      co_return it->second;
    }
    if (std::holds_alternative<studio::command::CheckPictures>(command) && pictures) co_return *pictures;
    // Refused whatever the tables hold; the test's meter readings come from meter_levels()
    // instead.
    if (std::holds_alternative<studio::command::SampleLevels>(command)) {
      co_return std::unexpected(std::string("the meters are off"));
    }
    // The command may be moved from only here, after the tests above have finished looking into
    // it.
    auto running = StageHost::run_command(std::move(command));
    co_return co_await std::move(running);
  }
  std::optional<json::Value> meter_levels(const std::vector<std::string>&, bool) override {
    // The lock covers both the count and the call to levels, so two callers can't get the same
    // reading number or run the test's function at once.
    std::lock_guard lock(mutex_);
    return levels(readings_++);
  }

 private:
  std::mutex mutex_;
  int readings_ = 0;
};

// Keeps the checklist's order, which the tests rely on when they compare whole lists.
std::vector<ChecklistRow> rows_with_prefix(const core::PreflightView& v, std::string_view prefix) {
  std::vector<ChecklistRow> out;
  for (const auto& c : v.checks) {
    if (c.id.starts_with(prefix)) out.push_back(c);
  }
  return out;
}

class SoundCameraTest : public testing::RigFixture {
 protected:
  // Makes a new host on each call, so the tables start empty and the reading number starts at 0
  // again. The caller fills in the returned host afterwards, which works because the engine shares
  // the same object.
  std::shared_ptr<MeteredHost> attach_metered() {
    auto host = std::make_shared<MeteredHost>();
    engine::set_studio_host(*engine_, host);
    return host;
  }
  core::PreflightView build(core::ShowConfig config) {
    // The settings have to be stored first: build_preflight_checklist gets only the engine and no
    // config.
    engine_->studio().set_show(std::move(config));
    return run(build_preflight_checklist(*engine_));
  }
};

TEST_F(SoundCameraTest, StudioMicsAndCameras) {
  auto host = attach_metered();
  // The program scene is asked first: Mic is muted there, not in Live.
  host->scene_audio["Talk"] = j(R"([{"name":"Mic","muted":true},{"name":"Quiet","muted":false}])");
  // Loud's mute is a string and Unsampled has none at all. Both are expected to come out as "Not
  // muted.", so only a real true may count as muted.
  host->scene_audio["Live"] = j(R"([{"name":"Mic","muted":false},{"name":"Loud","muted":"yes"},{"name":"Unsampled"}])");
  // Quiet stays at -60 throughout; Loud reaches -59.5 once; the third reading fails.
  host->levels = [](int i) -> std::optional<json::Value> {
    // Reading 2 gives nothing, yet the rows below must still tell Quiet from Loud.
    if (i == 2) return std::nullopt;
    // Only reading 4 lifts Loud above -60, with a single peak of -59.5 beside one of -80. That one
    // peak must be enough to clear it, while Quiet, whose best is exactly -60, stays silent.
    return j(i == 4 ? R"({"Quiet":{"peak":[-60,-70]},"Loud":{"peak":[-80,-59.5]}})"
                    : R"({"Quiet":{"peak":[-60]},"Loud":{"peak":[-80]},"Unsampled":{}})");
  };
  // The two entries sit on either side of the limit: luma 11 with spread 5 is expected to be
  // black, luma 12 with spread 0 is not. Cam2 and Nowhere have no entry, as their rows are decided
  // before any picture matters.
  host->pictures = j(R"({"Cam":{"luma":11,"spread":5},"Logo":{"luma":12,"spread":0}})");
  core::ShowConfig config;
  // Gone is in neither scene's listing, so its row must say the sound is missing and not that it
  // is silent.
  config.mic_sources = {"Mic", "Quiet", "Loud", "Unsampled", "Gone"};
  config.cam_sources = {"Cam", "Cam2", "Logo", "Nowhere"};
  config.starting_scene = "Talk";
  config.live_scene = "Live";
  auto v = build(config);

  const std::vector<ChecklistRow> mics = {
      {"mic:Mic", "Mic", ChecklistStatus::Fail, "Muted in the Studio: nobody will hear you.",
       ChecklistFix{"Unmute", "action:unmute:Mic"}},
      {"mic:Quiet", "Quiet", ChecklistStatus::Warn, "Not muted, but silent: check the cable and the input.",
       ChecklistFix{"Check the mic", "#/studio/engine"}},
      {"mic:Loud", "Loud", ChecklistStatus::Ok, "Not muted.", std::nullopt},
      {"mic:Unsampled", "Unsampled", ChecklistStatus::Ok, "Not muted.", std::nullopt},
      {"mic:Gone", "Gone", ChecklistStatus::Warn, "The Studio has no sound called \"Gone\".",
       ChecklistFix{"Pick the mic again", "#/studio/show"}},
  };
  // Compares the full list, so it also shows that the check of the live scene's other microphones
  // adds no second row for a named one.
  EXPECT_EQ(rows_with_prefix(v, "mic:"), mics);
  const std::vector<ChecklistRow> cams = {
      {"cam:Cam", "Cam", ChecklistStatus::Fail, "Shown in \"Live\" but black: lens covered, or used by another app?",
       ChecklistFix{"Check the camera", "#/studio/engine"}},
      {"cam:Cam2", "Cam2", ChecklistStatus::Warn, "Hidden in \"Live\".", ChecklistFix{"Show it", "action:show:Live/Cam2"}},
      {"cam:Logo", "Logo", ChecklistStatus::Ok, "Shown in \"Live\".", std::nullopt},
      {"cam:Nowhere", "Nowhere", ChecklistStatus::Warn, "Not in \"Live\".",
       ChecklistFix{"Pick the camera again", "#/studio/show"}},
  };
  EXPECT_EQ(rows_with_prefix(v, "cam:"), cams);
  // Talk holds only sound and gets the warning. Live has a visible camera and so gets no picture
  // row.
  const std::vector<ChecklistRow> pictures = {
      {"picture:Talk", "Picture", ChecklistStatus::Warn,
       "\"Talk\" has no camera, screen or image: viewers will see black.",
       ChecklistFix{"Pick another scene", "#/studio/show"}}};
  EXPECT_EQ(rows_with_prefix(v, "picture:"), pictures);
  // Mic and Cam have Fail rows, and the view must not be ready with them.
  EXPECT_FALSE(v.ready);
}

// Tells two cases apart: a listing that failed says nothing about the microphone, while a listing
// that succeeded without it proves it missing.
TEST_F(SoundCameraTest, AStudioThatCantListItsSoundDoesNotCallTheMicMissing) {
  attach_metered();  // no scene's sound can be listed, no meters, no camera probe
  core::ShowConfig config;
  config.mic_sources = {"Mic"};
  config.cam_sources = {"Cam"};
  auto v = build(config);
  const auto mics = rows_with_prefix(v, "mic:");
  // Stops the test here if the row is missing, since the next lines index mics[0].
  ASSERT_EQ(mics.size(), 1U);
  EXPECT_EQ(mics[0].status, ChecklistStatus::Warn);
  // The failed listing may warn, but must not claim the Studio lacks this sound.
  EXPECT_EQ(mics[0].detail.find("has no sound"), std::string::npos) << mics[0].detail;

  // The Studio itself lists the collection's sound: a microphone it doesn't hold is called missing.
  attach(kCollection);
  // Runs the checklist again with the same settings; only the host behind the engine has changed.
  const auto listed = rows_with_prefix(build(config), "mic:");
  ASSERT_EQ(listed.size(), 1U);
  EXPECT_EQ(listed[0].detail, "The Studio has no sound called \"Mic\".");
  // No program-scene camera target other than the one on air; no probe means not black.
  EXPECT_EQ(rows_with_prefix(v, "cam:"), (std::vector<ChecklistRow>{{"cam:Cam", "Cam", ChecklistStatus::Warn,
                                                                      "Not in \"Talk\".",
                                                                      ChecklistFix{"Pick the camera again",
                                                                                   "#/studio/show"}}}));
}

// Covers add_other_mic_rows case by case. mic_sources stays empty throughout, so every microphone
// in a listing counts as one of the others, even the one called Named.
TEST_F(SoundCameraTest, OtherMicsOfTheLiveScene) {
  struct Case {
    const char* name;
    const char* inputs;
    const char* level;
    std::vector<std::string> rows;  // "id detail"
  };
  // In the first case B has no input_peak and still counts as working, so a missing value must not
  // be read as silence. The third case puts B's volume exactly on the -60 limit, and A, muted but
  // gated, gets no row. In the last case A's input peak of -95 is below -90; Named is muted but
  // has no meter entry, and no row is expected for it.
  const Case cases[] = {
      {"one of two works", R"([{"name":"A","mic":true,"muted":true},{"name":"B","mic":true}])",
       R"({"A":{"peak":[-20]},"B":{"peak":[-20]}})", {}},
      {"both muted", R"([{"name":"A","mic":true,"muted":true},{"name":"B","mic":true,"muted":true}])",
       R"({"A":{"peak":[-20]},"B":{"peak":[-20]}})",
       {"mic:A Muted: nobody will hear you.", "mic:B Muted: nobody will hear you."}},
      {"gated and turned down", R"([{"name":"A","mic":true,"muted":true},{"name":"B","mic":true,"volume_db":-60}])",
       R"({"A":{"peak":[-20],"gated":true},"B":{"peak":[-20]}})",
       {"mic:B Turned all the way down: nobody will hear you."}},
      {"sends nothing", R"([{"name":"A","mic":true},{"name":"Named","mic":true,"muted":true}])",
       R"({"A":{"peak":[-20],"input_peak":[-95]}})",
       {"mic:A Not muted, but it sends nothing: check the cable and the input."}},
  };
  for (const auto& c : cases) {
    auto host = attach_metered();
    host->scene_audio["Live"] = j(c.inputs);
    // Copied into a string that the lambda captures by value, so the host can go on using the text
    // without depending on the loop's variable.
    const std::string level = c.level;
    host->levels = [level](int) { return std::optional<json::Value>(j(level)); };
    core::ShowConfig config;
    config.live_scene = "Live";
    auto v = build(config);
    std::vector<std::string> got;
    // Joins id and detail, so one string comparison covers which microphone was reported and why.
    for (const auto& r : rows_with_prefix(v, "mic:")) got.push_back(r.id + " " + r.detail);
    EXPECT_EQ(got, c.rows) << c.name;
  }
}

TEST_F(SoundCameraTest, SameStartingAndLiveSceneIsLookedAtOnce) {
  attach(kCollection);
  core::ShowConfig config;
  config.starting_scene = "Talk";
  config.live_scene = "Talk";
  // Talk has no picture, so looking at it once for each setting would give two equal rows.
  EXPECT_EQ(rows_with_prefix(build(config), "picture:").size(), 1U);
}

// OBS answers mute and visibility only: no silence, black or picture checks.
TEST_F(SoundCameraTest, ObsMicsAndCameras) {
  FakeObs obs([](const std::string& type, const json::Value& data) -> FakeReply {
    // Gives an empty string when the request has no such key, so the name comparisons below simply
    // don't match.
    const auto str = [&](const char* k) {
      return data.is_object() && data.contains(k) ? data[k].get<std::string>() : std::string();
    };
    if (type == "GetSceneList") {
      return {100, j(R"({"currentProgramSceneName":"Live","scenes":[{"sceneName":"Live","sceneIndex":0}]})")};
    }
    if (type == "GetInputMute") {
      // Answered without any data. The row for Gone must then carry a text that starts with "OBS",
      // checked further down.
      if (str("inputName") == "Gone") return {600};
      return {100, j(str("inputName") == "Mic" ? R"({"inputMuted":true})" : R"({"inputMuted":false})")};
    }
    if (type == "GetSceneItemList") {
      return {100, j(R"({"sceneItems":[{"sceneItemId":1,"sourceName":"Cam","inputKind":"v4l2_input"},
                                      {"sceneItemId":2,"sourceName":"Cam2","inputKind":"v4l2_input"}]})")};
    }
    if (type == "GetSceneItemEnabled") {
      json::Value d = json::Value::object();
      // Only item 1, which is Cam, is enabled; item 2, Cam2, gives the hidden row.
      d["sceneItemEnabled"] = data["sceneItemId"] == 1;
      return {100, d};
    }
    // Other request types get an empty object, so the rest of the checklist can run without an
    // answer written for it here.
    return {100, json::Value::object()};
  });
  point_obs_at(obs.port());
  core::ShowConfig config;
  config.mic_sources = {"Mic", "Other", "Gone"};
  config.cam_sources = {"Cam", "Cam2"};
  config.starting_scene = "Live";
  auto v = build(config);
  // The connection row comes first in the list, and its text shows that the fake server was
  // reached before the other rows are judged.
  EXPECT_EQ(v.checks[0].detail, "Connected.");
  std::vector<std::string> got;
  for (const auto& r : v.checks) {
    if (r.id.starts_with("mic:") || r.id.starts_with("cam:") || r.id.starts_with("picture:")) {
      got.push_back(r.id + " " + r.detail);
    }
  }
  // Three microphones and two cameras make five. Picture rows are collected too, so one appearing
  // for OBS would break this count.
  ASSERT_EQ(got.size(), 5U);
  EXPECT_EQ(got[0], "mic:Mic Muted in OBS: nobody will hear you.");
  EXPECT_EQ(got[1], "mic:Other Not muted.");
  EXPECT_TRUE(got[2].starts_with("mic:Gone OBS")) << got[2];
  EXPECT_EQ(got[3], "cam:Cam Shown in \"Live\".");
  EXPECT_EQ(got[4], "cam:Cam2 Hidden in \"Live\".");
}

}  // namespace
}  // namespace corvalith::show
