#include "server/obsws/obsws_events.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "engine/obsws/obsws_names.hpp"

namespace corvalith::server {
namespace {

json::Value parse(std::string_view text) { return json::parse_value(text).value(); }

std::vector<std::string> types(const std::vector<engine::ObswsEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(parse(e.text)["d"]["eventType"].get<std::string>());
  return out;
}

ObswsSnapshot base_sample() {
  ObswsSnapshot s;
  s.program_scene = "A";
  s.scenes = {"A", "B"};
  s.transition_name = "fade";
  s.transition_duration_ms = 300;
  s.inputs["Mic"] = {false, -10.0};
  s.inputs["Desk"] = {false, 0.0};
  s.item_enabled[{"A", 1}] = true;
  s.item_locked[{"A", 1}] = false;
  s.collections = {"Main"};
  s.current_collection = "Main";
  s.profiles = {"P"};
  s.current_profile = "P";
  return s;
}

TEST(ObswsEvents, EveryFieldChangedGivesTheEventsInTheirOrder) {
  const ObswsSnapshot p = base_sample();
  ObswsSnapshot c = p;
  c.program_scene = "B";
  c.preview_scene = "A";
  c.studio_mode = true;
  c.inputs["Mic"] = {true, -20.0};
  c.item_enabled[{"A", 1}] = false;
  c.item_locked[{"A", 1}] = true;
  c.scenes = {"A", "B", "C"};
  c.transition_name = "cut";
  c.transition_duration_ms = 0;
  c.streaming = true;
  c.recording = true;
  c.replay_buffer = true;
  c.last_replay = "/r.mkv";
  c.virtual_camera = true;
  c.collections = {"Main", "Other"};
  c.current_collection = "Other";
  c.profiles = {"P", "Q"};
  c.current_profile = "Q";
  EXPECT_EQ(types(obsws_event_from_engine(p, c)),
            (std::vector<std::string>{"CurrentProgramSceneChanged", "StudioModeStateChanged",
                                      "CurrentPreviewSceneChanged", "InputMuteStateChanged", "InputVolumeChanged",
                                      "SceneItemEnableStateChanged", "SceneItemLockStateChanged", "SceneCreated",
                                      "SceneListChanged", "CurrentSceneTransitionChanged",
                                      "CurrentSceneTransitionDurationChanged", "StreamStateChanged",
                                      "RecordStateChanged", "ReplayBufferStateChanged", "ReplayBufferSaved",
                                      "VirtualcamStateChanged", "SceneCollectionListChanged",
                                      "CurrentSceneCollectionChanged", "ProfileListChanged", "CurrentProfileChanged"}));
  EXPECT_TRUE(obsws_event_from_engine(p, p).empty());
}

TEST(ObswsEvents, MessagesAreCompactWithMembersInNameOrder) {
  const ObswsSnapshot p = base_sample();
  ObswsSnapshot c = p;
  c.scenes = {"A", "B", "C"};
  auto events = obsws_event_from_engine(p, c);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].category, 4u);
  EXPECT_EQ(events[1].text,
            R"({"d":{"eventData":{"scenes":[{"sceneIndex":2,"sceneName":"C","sceneUuid":")" +
                engine::uuid_from_name("C") + R"("},{"sceneIndex":1,"sceneName":"B","sceneUuid":")" +
                engine::uuid_from_name("B") + R"("},{"sceneIndex":0,"sceneName":"A","sceneUuid":")" +
                engine::uuid_from_name("A") + R"("}]},"eventIntent":4,"eventType":"SceneListChanged"},"op":5})");
}

TEST(ObswsEvents, ThresholdsAndEmptyValuesAreRespected) {
  const ObswsSnapshot p = base_sample();
  struct Case { const char* what; void (*change)(ObswsSnapshot&); std::vector<std::string> want; };
  const Case cases[] = {
      {"0.005 dB", [](ObswsSnapshot& c) { c.inputs["Desk"].volume_db = -0.005; }, {}},
      {"0.0051 dB", [](ObswsSnapshot& c) { c.inputs["Desk"].volume_db = -0.0051; }, {"InputVolumeChanged"}},
      {"renamed input", [](ObswsSnapshot& c) { c.inputs.clear(); c.inputs["Mic 2"] = {true, 0}; }, {}},
      {"reordered scenes", [](ObswsSnapshot& c) { c.scenes = {"B", "A"}; }, {"SceneListChanged"}},
      {"scenes from empty", [](ObswsSnapshot& c) { c.scenes.clear(); }, {}},
      {"profile to empty", [](ObswsSnapshot& c) { c.current_profile.clear(); }, {}},
      {"preview gone", [](ObswsSnapshot& c) { c.preview_scene.reset(); }, {}},
      {"item in another scene", [](ObswsSnapshot& c) { c.item_enabled[{"B", 1}] = false; }, {}},
      {"transition from empty", [](ObswsSnapshot& c) { c.transition_name.clear(); c.transition_duration_ms = 9; }, {}},
  };
  for (const auto& c : cases) {
    ObswsSnapshot now = p;
    c.change(now);
    EXPECT_EQ(types(obsws_event_from_engine(p, now)), c.want) << c.what;
  }
}

TEST(ObswsEvents, VolumesAndRecordingsCarryTheirData) {
  ObswsSnapshot p = base_sample();
  ObswsSnapshot c = p;
  c.inputs["Mic"].volume_db = -100.0;
  auto silent = parse(obsws_event_from_engine(p, c).at(0).text)["d"]["eventData"];
  EXPECT_EQ(json::value_to_text(silent["inputVolumeMul"]), "0");
  EXPECT_EQ(silent["inputVolumeDb"], -100.0);

  c = p;
  c.recording = true;
  c.recording_paused = true;
  auto started = obsws_event_from_engine(p, c);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(parse(started[0].text)["d"]["eventData"],
            parse(R"({"outputActive":true,"outputPath":null,"outputState":"OBS_WEBSOCKET_OUTPUT_STARTED"})"));
  p = c;
  p.record_file = "/rec/a.mkv";
  c = p;
  c.recording_paused = false;
  EXPECT_EQ(parse(obsws_event_from_engine(p, c).at(0).text)["d"]["eventData"]["outputState"],
            "OBS_WEBSOCKET_OUTPUT_RESUMED");
  c.recording = false;
  EXPECT_EQ(parse(obsws_event_from_engine(p, c).at(0).text)["d"]["eventData"],
            parse(R"({"outputActive":false,"outputPath":"/rec/a.mkv","outputState":"OBS_WEBSOCKET_OUTPUT_STOPPED"})"));
}

TEST(ObswsSnapshotRead, TheStateDocumentIsReadLeniently) {
  const auto s = snapshot_from_state(parse(R"({
      "program": "A", "preview": null, "scenes": ["A", 5, "B"],
      "transition": {"kind": "fade", "ms": 5000000000}, "stream": true,
      "record": null, "replay": {"active": true, "last": "/r.mkv"}, "vcam": 1,
      "inputs": [{"name": "Mic", "muted": true}, {"name": "Mic", "volume_db": -20}, {"muted": true}],
      "scene_items": [{"scene": "A", "items": [
        {"id": 1, "locked": true},
        {"id": 2, "visible": false, "group": true, "children": [{"id": 3, "children": [{"id": 4}]}]},
        {"id": 1.5}, {"id": "x"}]}]})"),
                                     false);
  EXPECT_FALSE(s.studio_mode);
  EXPECT_EQ(s.scenes, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(s.transition_duration_ms, 0u);
  EXPECT_TRUE(s.streaming);
  EXPECT_FALSE(s.recording);
  EXPECT_EQ(s.record_file, "");
  EXPECT_EQ(s.last_replay, "/r.mkv");
  EXPECT_FALSE(s.virtual_camera);
  ASSERT_EQ(s.inputs.size(), 1u);
  EXPECT_EQ(s.inputs.at("Mic").volume_db, -20.0);
  EXPECT_FALSE(s.inputs.at("Mic").muted);
  EXPECT_EQ(s.item_enabled.size(), 3u);
  EXPECT_TRUE(s.item_enabled.at({"A", 1}));
  EXPECT_TRUE(s.item_locked.at({"A", 1}));
  EXPECT_FALSE(s.item_enabled.at({"A", 2}));
  EXPECT_TRUE(s.item_enabled.contains({"A", 3}));
  EXPECT_FALSE(s.item_enabled.contains({"A", 4}));
  EXPECT_FALSE(snapshot_from_state(parse(R"({"stream":true})"), true).streaming);
}

}  // namespace
}  // namespace corvalith::server
