// The read-only views of the document: scene lists, item places, picture sizes,
// names and ids, the transitions and the on-air scenes of the engine's copy.
#include <gtest/gtest.h>

#include <filesystem>

#include "studio/document/engine_views.hpp"
#include "studio/document/item_geometry.hpp"
#include "studio/document/lookups.hpp"
#include "studio/document/missing_files.hpp"
#include "studio/document/names.hpp"
#include "studio/document/transitions.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;
using testing::stage_of;
using testing::text_of;

TEST(DocumentViews, SceneListsAndItemPlaces) {
  auto stage = stage_of(R"({"scene_order":[{"name":"B"},{"name":"Gone"},{"name":"V"},{"name":"B"}],
    "corvalith":{"studio_mode":null,"vertical":{"on":true,"scene_order":[{"name":"V"}]}},
    "sources":[
      {"id":"scene","name":"A","settings":{"id_counter":4,"items":[{"id":1,"name":"G"},{"id":2},{"id":3}]}},
      {"id":"scene","name":"B","settings":{"items":[{"id":1,"name":"Deep","corvalith_show":"stream","visible":false}]}},
      {"id":"scene","name":"V","settings":{"items":[{"id":1,"corvalith_show":"recording"}]}},
      {"id":"group","name":"G","settings":{"items":[{"id":52,"name":"x"}]}}]})");
  // "B" stays twice. "Gone" is dropped because no source has that name, and "V" because the
  // vertical canvas lists it; "A", which the order doesn't mention, is added at the end.
  EXPECT_EQ(stage_scene_order(*stage), (std::vector<std::string>{"B", "B", "A"}));
  EXPECT_EQ(main_scene_index(*stage, "V").error().text, "There's no scene called \"V\".");
  const auto place = item_index_by_id(*stage, "A", 3);
  ASSERT_TRUE(place);
  // Places count from the end of the items: of A's three, id 3 is the last and has place 0, id 1
  // is the first and has place 2.
  EXPECT_EQ(place->second, 0U);
  EXPECT_EQ(item_index_by_id(*stage, "A", 1)->second, 2U);
  // Id 52 isn't in A itself but in the group G that A shows, so the place names G.
  EXPECT_EQ(item_index_by_id(*stage, "A", 52)->first, "G");
  // The group's ids count too: 52 beats both A's highest item id, 3, and its counter, 4.
  EXPECT_EQ(largest_item_id(*stage, "A"), 52);
  EXPECT_EQ(scene_item(*stage, "A", 99).error().text, "\"A\" has no item 99.");
  EXPECT_FALSE(studio_mode_scene(*stage));            // null: off
  EXPECT_FALSE(stream_and_recording_differ(*stage));  // hidden, or on the vertical canvas
  std::vector<std::string> order{"a", "b", "c"};
  // A target past the end means the last place. The results are 1 for a move, 0 when the name is
  // already there and 2 when the list doesn't hold it.
  EXPECT_EQ(move_name_in_list(order, "a", 9), 1);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(move_name_in_list(order, "a", 9), 0);
  EXPECT_EQ(move_name_in_list(order, "z", 0), 2);
}

TEST(DocumentViews, PictureSizesFromTheDocument) {
  auto stage = stage_of(R"({"sources":[
      {"id":"color_source_v3","name":"Zero","settings":{"width":0,"height":-5}},
      {"id":"color_source_v3","name":"Cropped","settings":{"width":400,"height":300},"filters":[
        {"id":"crop_filter","name":"Crop","settings":{"left":100,"top":50}},
        {"id":"crop_filter","name":"Off","enabled":false,"settings":{"left":100}}]},
      {"id":"corvalith_clone","name":"C1","settings":{"clone":"C2"}},
      {"id":"corvalith_clone","name":"C2","settings":{"clone":"Cropped","filters":false}},
      {"id":"corvalith_clone","name":"Loop","settings":{"clone":"Loop"}},
      {"id":"group","name":"G","settings":{"cx":99999,"cy":10}}]})",
                        Canvas{1280, 720, 30});
  // Neither 0 nor -5 is a usable size, so the canvas's 1280 by 720 is taken.
  EXPECT_EQ(source_picture_size(*stage, "Zero"), (PictureSize{1280, 720}));
  // 400 - 100 gives 300 and 300 - 50 gives 250; the disabled second crop would have brought the
  // width down to 200.
  EXPECT_EQ(size_after_filters(*stage, "Cropped", nullptr), (PictureSize{300, 250}));
  const auto own_list = parse(R"({"name":"Cropped","corvalith_filters":[]})");
  // An item's own filter list replaces the source's, even when it is empty, so no crop applies.
  EXPECT_EQ(size_after_filters(*stage, "Cropped", &own_list), (PictureSize{400, 300}));
  EXPECT_EQ(source_picture_size(*stage, "C1"), (PictureSize{400, 300}));  // through C2, without the filters
  // A clone of itself has no picture to measure; the lookup must still end, with 0 by 0.
  EXPECT_EQ(source_picture_size(*stage, "Loop"), (PictureSize{0, 0}));
  EXPECT_EQ(source_picture_size(*stage, "G"), (PictureSize{16384, 10}));  // a document's sizes are bounded
}

TEST(DocumentViews, NamesAndIds) {
  EXPECT_EQ(numbered_name("Camera", 2), "Camera 2");
  // Cut to 98 characters to leave room for " 2", the name would still end in a space. Trailing
  // spaces go too, so the result has 99 characters and no double space.
  EXPECT_EQ(numbered_name(std::string(97, 'a') + "   ", 2), std::string(97, 'a') + " 2");
  EXPECT_EQ(numbered_name(std::string(100, 'b'), 2), std::string(98, 'b') + " 2");
  EXPECT_TRUE(check_name(std::string(100, 'x')));
  EXPECT_TRUE(check_name("Scene 2"));
  // Characters are counted, not bytes: 100 of four bytes each still fit.
  std::string wide;
  for (int i = 0; i < 100; ++i) wide += "\xF0\x9F\x8E\xA5";
  EXPECT_TRUE(check_name(wide));
  // The last two begin with U+0085 and U+3000: a test for ASCII white space alone would let them
  // through.
  for (const auto* bad :
       {"", " lead", "trail ", "line\nbreak", "tab\there", "\xC2\x85next line", "\xE3\x80\x80ideographic"}) {
    EXPECT_FALSE(check_name(bad)) << bad;
  }
  EXPECT_FALSE(check_name(std::string(101, 'x')));
  const auto a = new_object_id(), b = new_object_id();
  ASSERT_EQ(a.size(), 32U);
  EXPECT_NE(a.substr(0, 16), b.substr(0, 16));  // the counter, in the upper half
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(DocumentViews, TransitionsAndTheChoiceForASwitch) {
  // Without a "transitions" member the list isn't empty: two entries are supplied, and "Cut" is
  // marked as the current one.
  const auto list = transitions_list(parse(R"({"current_transition":"Cut"})"));
  ASSERT_EQ(list.size(), 2U);
  EXPECT_EQ(list[0].name, "Cut");
  EXPECT_TRUE(list[0].current);
  EXPECT_EQ(list[1].duration_ms, 300U);
  const auto odd = transitions_list(parse(R"({"transitions":[{"name":"Stinger","id":"zz"},{"name":"Zoom","id":"zz",
      "duration":50000},{"name":" Stinger "}]})"));
  ASSERT_EQ(odd.size(), 3U);  // the current "Fade" is put first, the repeated name dropped
  EXPECT_EQ(odd[0].name, "Fade");
  // Neither entry has a known id. "Stinger" gets its kind from its name; "Zoom" falls back to a
  // fade, and its 50000 ms are held to 20000.
  EXPECT_EQ(odd[1].kind, "obs_stinger_transition");
  EXPECT_EQ(odd[2].kind, "fade_transition");
  EXPECT_EQ(odd[2].duration_ms, 20000U);

  const auto doc = parse(R"({"sources":[{"id":"scene","name":"A"},{"id":"scene","name":"B"},{"id":"scene","name":"C"}],
    "transitions":[{"name":"Slide","id":"slide_transition","duration":700},{"name":"Swipe","id":"swipe_transition"}],
    "current_transition":"Slide",
    "corvalith":{"scene_transitions":{"B":{"kind":"cut_transition","ms":800}},
      "transition_matrix":[{"from":"A","to":"B","transition":"Swipe"},{"from":null,"to":"C","transition":"Swipe"},
                           {"from":"C","to":null,"transition":"Nothing"}]}})");
  // The rule for the exact pair wins over B's own entry in "scene_transitions", which is a cut.
  EXPECT_EQ(transition_for_switch(doc, "A", "B").name, "Swipe");
  const auto per_scene = transition_for_switch(doc, "C", "B");
  EXPECT_EQ(per_scene.kind, "cut_transition");
  // The stored 800 ms are ignored, because a cut takes no time.
  EXPECT_EQ(per_scene.duration_ms, 0U);
  // No rule starts at B, so the one with a null "from", which fits any scene, applies.
  EXPECT_EQ(transition_for_switch(doc, "B", "C").name, "Swipe");
  EXPECT_EQ(transition_for_switch(doc, "C", "A").name, "Slide");  // the rule names no transition
  EXPECT_EQ(transition_for_switch(doc, "C", "A").duration_ms, 700U);
}

TEST(DocumentViews, TheEnginesCopyGetsTheOnAirScenes) {
  const auto doc = parse(R"({"current_program_scene":"S","corvalith":{"studio_mode":"S",
      "program_copy":{"scene":"S","items":[{"id":1,"name":"A"}],"private":"\u0001On air 1"},
      "program_prev":{"scene":"S","items":"x","private":"\u0001On air 2"},"program_on_air":"\u0001On air 1"},
    "sources":[{"id":"scene","name":"S","settings":{"items":[{"id":1,"name":"G"},{"id":-1,"name":"A"}]}},
               {"id":"group","name":"G","settings":{"items":[{"id":1,"name":"A"},{"id":2,"name":"G"}]}},
               {"name":"A","filters":[{"name":"F","enabled":true}]},{"name":"A","filters":[{"name":"F"}]}]})");
  // Only "program_copy" is usable, as the items of "program_prev" are a string and not an array.
  // One scene is added, which is why the last source is the first on-air name.
  const auto view = add_on_air_copies(doc);
  ASSERT_TRUE(view.is_copy());
  EXPECT_EQ(view.get()["current_program_scene"], "\x01On air 1");
  EXPECT_EQ(view.get()["sources"].back()["name"], "\x01On air 1");
  EXPECT_FALSE(add_on_air_copies(parse(R"({"corvalith":{"studio_mode":null}})")).is_copy());
}

TEST(DocumentViews, MissingFilesAreListedWithTheirOwners) {
  const auto here = std::filesystem::temp_directory_path().string();
  auto stage = stage_of(R"({"sources":[
      {"id":"image_source","name":"Pic","settings":{"file":"/nowhere/a.png"},
       "filters":[{"id":"mask_filter","name":"Mask","settings":{"image_path":"/nowhere/m.png"}}]},
      {"id":"ffmpeg_source","name":"Net","settings":{"is_local_file":false,"local_file":"/nowhere/v.mp4"}},
      {"id":"text_ft2_source_v2","name":"Text","settings":{"text_file":"/nowhere/t.txt"}},
      {"id":"image_source","name":"Here","settings":{"file":")" +
                        here + R"("}}]})");
  // Five paths are in the document and two are listed. "Net" isn't set to read a local file, and
  // the path of "Here" is the temporary directory, which exists.
  const auto files = source_files(*stage);
  ASSERT_EQ(files.size(), 2U);
  EXPECT_EQ(files[0], (MissingFile{"Pic", "image_source", "file", "Image", "/nowhere/a.png", std::nullopt}));
  // A file used by a filter names the source that holds the filter; the source's own file above
  // has no owner.
  EXPECT_EQ(files[1].owner, std::optional<std::string>("Pic"));
  EXPECT_EQ(files[1].key, "image_path");
}

}  // namespace
}  // namespace corvalith::studio
