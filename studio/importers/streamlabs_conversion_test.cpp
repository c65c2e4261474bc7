/*
 * Checks the conversion of Streamlabs collections at two levels. Some tests call the helpers for
 * kinds, names, items, transitions and connection ends directly; the others pass whole collections
 * through convert_streamlabs_collection and look at the resulting document. Much of the input is
 * deliberately malformed, with wrong types, repeated ids, missing references and huge numbers, to
 * pin down which default or which duplicate wins. Where the exact output matters, the serialised
 * text is compared.
 */
#include "studio/importers/streamlabs_conversion.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/json.hpp"
#include "studio/importers/streamlabs_kinds.hpp"
#include "studio/importers/streamlabs_pieces.hpp"

namespace corvalith::studio {
namespace {

// Dereferences the parse result directly, so the text given must be valid JSON.
json::Value parse(std::string_view text) { return *json::parse_value(text); }
// Comparing text also pins how numbers are written: a position given as 10 must come out as 10.0,
// while a crop stays 2.
std::string text(const json::Value& v) { return json::value_to_text(v); }

TEST(StreamlabsKinds, CaptureChoiceAndForeignKinds) {
  struct Case {
    const char* list;  // nullptr: no member
    const char* kind;
  };
  // The prefix must match exactly, in lower case and with its colon: "Window:42" and "windows"
  // both fall back to monitor capture, as does a missing list.
  const Case captures[] = {{"game:1234:x.exe", "game_capture"}, {"window:42:app.exe", "window_capture"},
                           {"monitor:0", "monitor_capture"},    {"Window:42", "monitor_capture"},
                           {"windows", "monitor_capture"},      {nullptr, "monitor_capture"}};
  for (const auto& c : captures) {
    json::Value settings = json::Value::object();
    if (c.list != nullptr) settings["capture_source_list"] = c.list;
    EXPECT_EQ(capture_kind_from_source_list(settings), c.kind) << (c.list ? c.list : "(none)j");
  }
  // The call has a side effect on its argument: the source list and the three auto members are
  // removed, and capture_mode stays. The kind it returns is ignored here because the loop above
  // covers it.
  auto settings = parse(R"j({"capture_source_list": "game:1:x.exe", "capture_mode": "any",
      "auto_capture_rules_path": "p", "auto_placeholder_image": "i", "auto_placeholder_message": "m"})j");
  (void)capture_kind_from_source_list(settings);
  EXPECT_EQ(text(settings), R"j({"capture_mode":"any"})j");

  // The flag tells whether settings survive. Kinds that need no translation, the empty one
  // included, pass through unchanged, and text_ft2_source_v2 changes its kind but keeps its
  // settings.
  EXPECT_EQ(windows_kind_for("dshow_input"), (TranslatedKind{"dshow_input", true}));
  EXPECT_EQ(windows_kind_for(""), (TranslatedKind{"", true}));
  EXPECT_EQ(windows_kind_for("text_ft2_source_v2"), (TranslatedKind{"text_gdiplus", true}));
  EXPECT_EQ(windows_kind_for("macos-avcapture"), (TranslatedKind{"dshow_input", false}));
  EXPECT_EQ(windows_kind_for("pulse_output_capture"), (TranslatedKind{"wasapi_output_capture", false}));
  // The note depends on the original kind: the first asks for a display or window, the second for
  // a camera.
  EXPECT_EQ(arrival_note_for("macos-avcapture"),
            "Comes from another system and arrives empty so you can pick a display or window here.");
  EXPECT_EQ(arrival_note_for("av_capture_input"),
            "Comes from another system and arrives empty so you can pick a camera on this computer.");
}

TEST(StreamlabsConversion, NamesAreMadeUnique) {
  NameRegistry names;
  // "Camera (1)" is taken at the start, so the three plain "Camera" claims become "Camera",
  // "Camera (2)" and "Camera (3)". The numbering has to skip a suffix that is already in use.
  for (const char* want : {"Camera (1)", "Camera", "Camera", "Camera"}) (void)claim_unique_name(names, want);
  EXPECT_TRUE(names.given.contains("Camera (3)"));
  EXPECT_FALSE(names.given.contains("Camera (4)"));

  const auto out = convert_streamlabs_collection(parse(R"j({"nodeType": "RootNode",
      "sources": {"items": [{"id": "a", "name": "Main", "type": "image_source"}]},
      "scenes": {"items": [{"id": "s", "name": "Main"}]}})j"),
                                                 "C");
  // Index 1 is the scene, since scenes are appended after the sources. The source claimed "Main"
  // first, so the scene takes the suffix, and the current scene and scene order must use the
  // changed name too.
  EXPECT_EQ(out["sources"][1]["name"], "Main (1)");
  EXPECT_EQ(out["current_scene"], "Main (1)");
  EXPECT_EQ(out["scene_order"], parse(R"j([{"name": "Main (1)"}])j"));
}

TEST(StreamlabsConversion, AnEmptyCollection) {
  // Equality of the whole document also proves that no "corvalith" member appears when there are
  // no rules.
  EXPECT_EQ(convert_streamlabs_collection(parse(R"j({"nodeType": "RootNode"})j"), "Mine"),
            parse(R"j({"name": "Mine", "sources": [], "transitions": [], "current_scene": "",
                      "current_program_scene": "", "current_transition": "", "scene_order": []})j"));
  // A root that isn't an object is read as a collection with nothing in it.
  EXPECT_EQ(convert_streamlabs_collection(parse("[1]"), "X")["sources"], json::Value::array());
}

// One element for each case: a foreign kind that loses its settings, a translated kind that keeps
// them, a native kind with values of the wrong type, a screen capture, and an element that isn't
// an object.
TEST(StreamlabsConversion, Sources) {
  const auto out = convert_streamlabs_collection(parse(R"j({"sources": {"items": [
      {"type": "coreaudio_input_capture", "name": "Mic", "settings": {"device_id": "x"}},
      {"type": "text_ft2_source_v2", "name": "T", "settings": {"text": "hi"}, "syncOffset": {"sec": 1, "nsec": 500000000},
       "volume": 0.5, "muted": true, "monitoringType": 2},
      {"type": "dshow_input", "name": "Cam", "settings": {"video_device_id": "v"}, "syncOffset": {"sec": -1},
       "volume": "loud", "monitoringType": 1.5},
      {"type": "screen_capture", "name": "Win", "settings": {"capture_source_list": "window:1:a.exe", "cursor": true},
       "syncOffset": {"sec": 1e300}, "filters": {"items": [{"type": "color_filter", "name": "Warm", "settings": {}},
                                                          {"name": "untyped"}]}},
      "not an object"]}})j"),
                                                 "C");
  const auto& s = out["sources"];
  EXPECT_EQ(text(s[0]), R"j({"filters":[],"id":"wasapi_input_capture","monitoring_type":0,"muted":false,)j"
                        R"j("name":"Mic","settings":{},"sync":0,"versioned_id":"wasapi_input_capture","volume":1.0})j");
  // The sync is 1 s plus 500000000 ns, which makes 1500000000.
  EXPECT_EQ(text(s[1]),
            R"j({"filters":[],"id":"text_gdiplus","monitoring_type":2,"muted":true,)j"
            R"j("name":"T","settings":{"text":"hi"},"sync":1500000000,"versioned_id":"text_gdiplus","volume":0.5})j");
  EXPECT_EQ(s[2]["settings"], parse(R"j({"video_device_id": "v"})j"));
  // With nsec missing, -1 s alone gives -1000000000, so negative offsets are kept.
  EXPECT_EQ(s[2]["sync"], -1000000000);
  // The text "loud" isn't a number, so the volume falls back to 1.0; likewise the monitoring type
  // 1.5 isn't whole and becomes 0.
  EXPECT_EQ(s[2]["volume"], 1.0);
  EXPECT_EQ(s[2]["monitoring_type"], 0);
  EXPECT_EQ(s[3]["id"], "window_capture");
  EXPECT_EQ(s[3]["settings"], parse(R"j({"cursor": true})j"));
  // 1e300 seconds times 1e9 is beyond even the range of a double, so the conversion has to clamp
  // infinity to the largest integer.
  EXPECT_EQ(s[3]["sync"], INT64_MAX);
  // A filter's type is repeated as its id; a filter without a type stays in the list and gains
  // neither member.
  EXPECT_EQ(
      s[3]["filters"],
      parse(
          R"j([{"type": "color_filter", "id": "color_filter", "name": "Warm", "settings": {}}, {"name": "untyped"}])j"));
  EXPECT_EQ(s[4]["name"], "Source");
  EXPECT_EQ(s[4]["id"], "");
}

// Follows ids across the whole document: items to sources and scenes, connections to transitions
// and scenes. The id "s1" occurs twice on purpose, to show which scene each kind of reference
// picks.
TEST(StreamlabsConversion, ScenesItemsTransitionsAndRules) {
  const auto out = convert_streamlabs_collection(parse(R"j({
    "sources": {"items": [{"id": "cam", "name": "Cam", "type": "image_source"}]},
    "scenes": {"items": [
      {"id": "s1", "name": "One", "sceneItems": {"items": [
        {"sourceId": "nothing"},
        {"sourceId": "cam", "x": 10, "y": 20, "scaleX": 2, "rotation": 90, "visible": false,
         "crop": {"top": 1, "left": 2, "right": 2.5}},
        {"sourceId": "s2"}]}},
      {"id": "s2", "name": "Two"},
      {"id": "s1", "name": "Again"}]},
    "transitions": {"defaultTransitionId": "t2",
      "transitions": [{"id": "t1", "type": "cut_transition", "name": "  Cut  ", "duration": -5},
                      {"id": "t2", "name": "Cut", "duration": 99999999999999999999},
                      {"id": "t3", "name": "   "}],
      "connections": [
        {"transitionId": "t1", "fromSceneId": "ALL", "toSceneId": "s2"},
        {"transitionId": "t3", "fromSceneId": "all", "toSceneId": "s2"},
        {"transitionId": "t1"},
        {"transitionId": "t1", "fromSceneId": "nowhere", "toSceneId": "s2"},
        {"transitionId": "t1", "fromSceneId": 3, "toSceneId": "s2"},
        {"transitionId": "missing", "fromSceneId": "s2"},
        {"transitionId": "t2", "fromSceneId": "s1", "toSceneId": "s2"}]}})j"),
                                                 "C");
  const auto& one = out["sources"][1];
  // Scene "One" lists three items, but "nothing" matches no id, so two are converted and numbered
  // 1 and 2.
  EXPECT_EQ(one["settings"]["id_counter"], 2);
  const auto& items = one["settings"]["items"];
  // The right crop 2.5 is cut to 2, the missing bottom crop is 0, and the missing vertical scale
  // is 1.0.
  EXPECT_EQ(text(items[0]), R"j({"crop_bottom":0,"crop_left":2,"crop_right":2,"crop_top":1,"id":1,"name":"Cam",)j"
                            R"j("pos":{"x":10.0,"y":20.0},"rot":90.0,"scale":{"x":2.0,"y":1.0},"visible":false})j");
  // "s2" is a scene, not a source, and comes later in the list, so this checks that scene names
  // are known before items are converted.
  EXPECT_EQ(items[1]["name"], "Two");
  EXPECT_EQ(items[1]["id"], 2);
  // "  Cut  " is trimmed, which makes the second "Cut" a duplicate. The duration -5 is kept as
  // given, whereas one too large for an integer becomes 300. The blank name turns into
  // "Transition".
  EXPECT_EQ(text(out["transitions"]),
            R"j([{"duration":-5,"id":"cut_transition","name":"Cut","settings":{}},)j"
            R"j({"duration":300,"id":"fade_transition","name":"Cut (1)","settings":{}},)j"
            R"j({"duration":300,"id":"fade_transition","name":"Transition","settings":{}}])j");
  // The default id "t2" must lead to the name after it was made unique, not to the "Cut" in the
  // input.
  EXPECT_EQ(out["current_transition"], "Cut (1)");
  // Items of "s1" point at the first scene of that id, connections at the last.
  EXPECT_EQ(out["corvalith"]["transition_matrix"], parse(R"j([{"from": null, "to": "Two", "transition": "Cut"},
                      {"from": "Again", "to": "Two", "transition": "Cut (1)"}])j"));
}

TEST(StreamlabsPieces, ItemsConvertWithTheirDefaultsAndTruncatedCrops) {
  const IdMap sources = {{"a", "Camera"}, {"b", "Logo"}};
  struct Case {
    const char* items;
    const char* want;
  };
  // The first case covers crops cut toward zero, 3.9 to 3 and -2.5 to -2. The second gives values
  // of the wrong type, which take their defaults, and a crop of 1e300, which clamps to the largest
  // 64-bit integer.
  const Case cases[] = {
      {R"j([{"sourceId": "a", "x": 10, "y": 20.5, "scaleX": 2, "crop": {"top": 3.9, "left": -2.5}}])j",
       R"j([{"crop_bottom":0,"crop_left":-2,"crop_right":0,"crop_top":3,"id":1,"name":"Camera",)j"
       R"j("pos":{"x":10.0,"y":20.5},"rot":0.0,"scale":{"x":2.0,"y":1.0},"visible":true}])j"},
      {R"j([{"sourceId": "a", "visible": "no", "rotation": "90", "crop": {"top": 1e300, "bottom": "4"}}])j",
       R"j([{"crop_bottom":0,"crop_left":0,"crop_right":0,"crop_top":9223372036854775807,"id":1,"name":"Camera",)j"
       R"j("pos":{"x":0.0,"y":0.0},"rot":0.0,"scale":{"x":1.0,"y":1.0},"visible":true}])j"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(streamlabs_item_to_obs(parse(c.items), sources)), c.want) << c.items;

  // Numbers are taken only by the items converted; each scene counts from 1 again.
  const auto three = parse(R"j([{"sourceId": "a"}, {"sourceId": "gone"}, 7, {"sourceId": "b"}])j");
  const auto ids = [](const json::Value& items) {
    std::vector<std::int64_t> out;
    for (const auto& i : items) out.push_back(i["id"].get<std::int64_t>());
    return out;
  };
  // Four elements go in, but the unknown id and the 7 are skipped without using up a number.
  // Converting the same list again gives 1 and 2 once more, so no counter survives between calls.
  EXPECT_EQ(ids(streamlabs_item_to_obs(three, sources)), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(ids(streamlabs_item_to_obs(three, sources)), (std::vector<std::int64_t>{1, 2}));
}

// The registry and the id map belong to the caller and are filled by the call, so the map can be
// checked afterwards.
TEST(StreamlabsPieces, TransitionsTakeTrimmedCutUniqueNames) {
  NameRegistry used;
  IdMap ids;
  const std::string hundred(100, 'x');
  const auto out = streamlabs_transition_to_obs(
      parse(R"j([{"name": "   "}, {"name": ")j" + hundred + R"j("}, {"name": "Fade", "id": "t1", "duration": 1.5},
                 {"name": "Fade", "id": "t1", "type": {"odd": 1}, "duration": -100}, "junk"])j"),
      used, ids);
  ASSERT_EQ(out.size(), 5U);
  EXPECT_EQ(out[0]["name"], "Transition");
  // The name of 100 characters is cut to 90.
  EXPECT_EQ(out[1]["name"], std::string(90, 'x'));
  EXPECT_EQ(out[2]["name"], "Fade");
  EXPECT_EQ(out[2]["id"], "fade_transition");
  // A duration that isn't whole, here 1.5, is replaced by 300 and not rounded.
  EXPECT_EQ(out[2]["duration"], 300);
  EXPECT_EQ(out[3]["name"], "Fade (1)");
  // The type is copied as it stands, even when it is an object.
  EXPECT_EQ(out[3]["id"], parse(R"j({"odd": 1})j"));
  EXPECT_EQ(out[3]["duration"], -100);
  // An element that isn't an object still gives a transition. Its name starts from "Fade", which
  // is used twice by now, whereas the blank name above became "Transition".
  EXPECT_EQ(text(out[4]), R"j({"duration":300,"id":"fade_transition","name":"Fade (2)","settings":{}})j");
  EXPECT_EQ(ids, (IdMap{{"t1", "Fade (1)"}}));  // the later transition of an id wins
}

TEST(StreamlabsPieces, ConnectionEndsReadAsAnySceneOneSceneOrUnmatched) {
  const IdMap scenes = {{"s1", "One"}};
  struct Case {
    const char* connection;
    SceneRef want;
  };
  // Absent, null, empty and "all" in any letter case mean any scene. Ids are case-sensitive, so
  // "S1" is unmatched, and so is a value that isn't text. Keeping unmatched apart from any scene
  // stops a broken reference from turning into a rule for every scene.
  const Case cases[] = {
      {R"j([1])j", AnyScene{}},
      {R"j({})j", AnyScene{}},
      {R"j({"toSceneId": null})j", AnyScene{}},
      {R"j({"toSceneId": ""})j", AnyScene{}},
      {R"j({"toSceneId": "ALL"})j", AnyScene{}},
      {R"j({"toSceneId": "aLl"})j", AnyScene{}},
      {R"j({"toSceneId": "s1"})j", std::string("One")},
      {R"j({"toSceneId": "S1"})j", Unmatched{}},
      {R"j({"toSceneId": 42})j", Unmatched{}},
      {R"j({"toSceneId": ["s1"]})j", Unmatched{}},
      {R"j({"toSceneId": false})j", Unmatched{}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(imported_scene_ref(parse(c.connection), scenes, "toSceneId"), c.want) << c.connection;
  // With no scenes known, even a well-formed id is unmatched.
  EXPECT_EQ(imported_scene_ref(parse(R"j({"toSceneId": "s1"})j"), {}, "toSceneId"), SceneRef(Unmatched{}));
}

}  // namespace
}  // namespace corvalith::studio
