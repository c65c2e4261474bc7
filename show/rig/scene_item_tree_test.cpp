/*
 * Checks the scene-item functions on small JSON texts, mostly as tables that pair an input with
 * its expected answer. The first two tests cover single lists: finding an item by name, and
 * telling a picture from sound while collecting nested scene names. The last one gives a whole map
 * of scenes to the audio-only walk, where those names are followed.
 */
#include "show/rig/scene_item_tree.hpp"

#include <gtest/gtest.h>

#include "base/json/json.hpp"
#include "base/json/value.hpp"

namespace corvalith::show {
namespace {

// The text must be valid JSON, because the result is dereferenced without a test.
json::Value parse(std::string_view text) { return *json::parse_value(text); }

TEST(SceneItemTree, FindsTheFirstUsableMatchDepthFirst) {
  struct Case {
    const char* items;
    const char* name;
    std::optional<FoundItem> found;
  };
  // Id 1.5 isn't an integer, so the first row goes on to the sibling with id 7. The ids ending in
  // 808 and 807 lie on either side of the signed 64-bit limit. In the row that starts with 5, the
  // number is passed over and "children" is an object and not a list, so the search reaches id 6.
  const Case cases[] = {
      {R"([{"name":"Cam","id":1.5},{"name":"Cam","id":7}])", "Cam", FoundItem{7, true}},
      {R"([{"name":"G","id":1,"group":true,"children":[{"name":"Cam","id":4,"visible":false}]}])", "Cam",
       FoundItem{4, false}},
      {R"([{"name":"G","id":1,"group":true,"children":[{"name":"Cam","id":4,"visible":false}]}])", "G",
       FoundItem{1, true}},
      // A match without a usable id hides its members.
      {R"([{"name":"Cam","id":"x","children":[{"name":"Cam","id":2}]}])", "Cam", std::nullopt},
      {R"([{"name":"Cam","id":-3}])", "Cam", FoundItem{-3, true}},
      {R"([{"name":"Cam","id":9223372036854775808}])", "Cam", std::nullopt},
      {R"([{"name":"Cam","id":9223372036854775807,"visible":"no"}])", "Cam", FoundItem{9223372036854775807, true}},
      {R"([{"name":"Cam","id":1}])", "cam", std::nullopt},
      {R"({"name":"Cam","id":1})", "Cam", std::nullopt},
      {R"([5,{"children":{"name":"Cam","id":1}},{"name":"Cam","id":6}])", "Cam", FoundItem{6, true}},
      {R"([{"name":"g","id":1,"children":[{"name":"g","id":2,"children":[{"name":"Deep","id":42,"visible":false}]}]}])",
       "Deep", FoundItem{42, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.items) + " " + c.name);
    EXPECT_EQ(find_scene_item(parse(c.items), c.name), c.found);
  }
}

TEST(SceneItemTree, PictureOrSoundOnly) {
  struct Case {
    const char* items;
    bool picture;
    // Names that must be left for the caller to follow, in order.
    std::vector<std::string> nested;
  };
  // A hidden group hides the visible camera in it. The "group" flag and the kind "group" are
  // treated alike, and a group without children shows nothing. A number, an empty object and an
  // item without a kind all count as a picture, but a text in place of the list doesn't.
  const Case cases[] = {
      {"[]", false, {}},
      {R"([{"name":"Logo","kind":"image_source","visible":false}])", false, {}},
      {R"([{"name":"Mic","kind":"wasapi_input_capture"}])", false, {}},
      {R"([{"name":"Cam","kind":"scene"}])", false, {"Cam"}},
      {R"([{"name":"G","group":true}])", false, {}},
      {R"([{"name":"G","group":true,"visible":false,"children":[{"name":"Cam","kind":"v4l2_input"}]}])", false, {}},
      {R"([{"name":"G","kind":"group","children":[{"name":"Cam","kind":"v4l2_input"}]}])", true, {}},
      {R"([{"name":"Logo","kind":"image_source"}])", true, {}},
      {"[3]", true, {}},
      {"[{}]", true, {}},
      {R"([{"name":"Logo"}])", true, {}},
      {R"("not a list")", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    // New for each row, since the function appends and never clears.
    std::vector<std::string> nested;
    EXPECT_EQ(scene_items_show_picture(parse(c.items), nested), c.picture);
    EXPECT_EQ(nested, c.nested);
  }
}

TEST(SceneItemTree, AStudioSceneIsAudioOnlyThroughItsNestedScenesInTheMap) {
  const auto scenes = parse(R"({
    "Sound":[{"name":"Mic","kind":"wasapi_input_capture"},{"name":"Desktop","kind":"wasapi_output_capture"}],
    "Blank":[],
    "Live":[{"name":"Mic","kind":"wasapi_input_capture"},{"name":"Logo","kind":"image_source"}],
    "HiddenLogo":[{"name":"Mic","kind":"wasapi_input_capture"},{"name":"Logo","kind":"image_source","visible":false}],
    "A":[{"name":"B","kind":"scene"},{"name":"Mic","kind":"wasapi_input_capture"}],
    "B":[{"name":"A","kind":"scene"}],
    "Outer":[{"name":"Mic","kind":"wasapi_input_capture"},{"name":"Live","kind":"scene"}],
    "Lost":[{"name":"Elsewhere","kind":"scene"}],
    "Odd":[{"name":"Mic","kind":"WASAPI_input_capture"}]})");
  struct Case {
    const char* scene;
    obs::AudioOnly want;
  };
  // Outer shows the walk: its Mic is sound, Live is noted, and Live's Logo then gives No. A notes
  // B, and B notes A again, which was visited, so the answer is Yes. Odd gives No because the kind
  // is compared with case, and an unknown kind counts as a picture.
  for (const auto& c :
       {Case{"Sound", obs::AudioOnly::Yes}, Case{"Blank", obs::AudioOnly::Yes}, Case{"Live", obs::AudioOnly::No},
        Case{"HiddenLogo", obs::AudioOnly::Yes}, Case{"A", obs::AudioOnly::Yes}, Case{"Outer", obs::AudioOnly::No},
        // Unlike OBS's list, a nested scene missing from the map is passed over.
        Case{"Lost", obs::AudioOnly::Yes}, Case{"Odd", obs::AudioOnly::No},
        Case{"Nowhere", obs::AudioOnly::NoSuchScene}}) {
    EXPECT_EQ(studio_scene_is_audio_only(scenes, c.scene), c.want) << c.scene;
  }
  // An array in place of the map holds no scenes by name, so the scene is reported as missing.
  EXPECT_EQ(studio_scene_is_audio_only(parse("[]"), "Sound"), obs::AudioOnly::NoSuchScene);
}

}  // namespace
}  // namespace corvalith::show
