// The small edits of one scene's items, checked on the scene object they change.
#include <gtest/gtest.h>

#include <functional>

#include "studio/edits/filter_lists.hpp"
#include "studio/edits/group_placements.hpp"
#include "studio/edits/item_ids.hpp"
#include "studio/edits/item_list.hpp"
#include "studio/edits/new_item.hpp"
#include "studio/edits/placements.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::parse;
using testing::text_of;

// One row of the table: "scene" is parsed, "edit" is run on the result, and the whole scene is
// then held against "after". The edit takes the scene by reference and may hold expectations of
// its own about what the edited functions return.
struct Case {
  const char* what;
  const char* scene;
  std::function<void(json::Value&)> edit;
  // Null when the edit's own expectations are the whole check, as in the row that tests only some
  // members of a new item; the scene's text is then not compared.
  const char* after;
};

// Several rows start from scenes with missing or wrongly typed members on purpose, since an edit
// through edit_scene_items leaves an object "settings" with an "items" array even when it finds
// nothing to change.
TEST(ItemEdits, ChangeTheSceneAsTheyShould) {
  const json::Value group = parse(R"({"corvalith_show":"stream"})");
  const Case cases[] = {
      {"an item access without settings makes them", R"({"name":"S"})",
       [](json::Value& s) { append_item(s, parse(R"({"id":1})")); },
       R"({"name":"S","settings":{"items":[{"id":1}]}})"},
      {"settings of another type are replaced", R"({"settings":"x"})",
       [](json::Value& s) { EXPECT_FALSE(set_item_key(s, "locked", true, 3)); }, R"({"settings":{"items":[]}})"},
      {"the first of two items with the id changes", R"({"settings":{"items":[{"id":7},{"id":7}]}})",
       [](json::Value& s) { EXPECT_TRUE(set_item_key(s, "locked", true, 7)); },
       R"({"settings":{"items":[{"id":7,"locked":true},{"id":7}]}})"},
      {"float and text ids never match", R"({"settings":{"items":[{"id":7.0},{"id":"7"}]}})",
       [](json::Value& s) { EXPECT_FALSE(set_item_key(s, "locked", true, 7)); },
       R"({"settings":{"items":[{"id":7.0},{"id":"7"}]}})"},
      {"insert after the first item", R"({"settings":{"items":[{"id":1},{"id":2}]}})",
       [](json::Value& s) { insert_item_after(s, parse(R"({"id":9})"), 1); },
       R"({"settings":{"items":[{"id":1},{"id":9},{"id":2}]}})"},
      {"insert after a missing anchor appends", R"({"settings":{"items":[{"id":1}]}})",
       [](json::Value& s) { insert_item_after(s, parse(R"({"id":9})"), 5); },
       R"({"settings":{"items":[{"id":1},{"id":9}]}})"},
      {"the counter is set, not raised", R"({"settings":{"id_counter":40,"items":[]}})",
       [](json::Value& s) { append_item_with_counter(s, parse(R"({"id":12})"), 12); },
       R"({"settings":{"id_counter":12,"items":[{"id":12}]}})"},
      {"a raised counter keeps a larger one", R"({"settings":{"id_counter":12}})",
       [](json::Value& s) { raise_id_counter(s, 7); }, R"({"settings":{"id_counter":12,"items":[]}})"},
      {"every item of the ids goes", R"({"settings":{"items":[{"id":1},{"id":2},{"id":3},{"id":5},{"id":5},7]}})",
       [](json::Value& s) { remove_items(s, {2, 5}); }, R"({"settings":{"items":[{"id":1},{"id":3},7]}})"},
      {"renumbering a group", R"({"settings":{"items":[{},{},{}]}})",
       [](json::Value& s) {
         // Starting at 10, the three items take 10, 11 and 12. The counter comes back as 13, ready
         // for the next group, while "id_counter" holds 12, the last id used.
         std::int64_t counter = 10;
         renumber_items(s, counter);
         EXPECT_EQ(counter, 13);
       },
       R"({"settings":{"id_counter":12,"items":[{"id":10},{"id":11},{"id":12}]}})"},
      {"a new item after counter, floor and items", R"({"settings":{"id_counter":4,"items":[{"id":2},{"id":9}]}})",
       [](json::Value& s) {
         // The search for the highest id starts from the counter 4, the floor 6 raises it to 6,
         // and the item with id 9 raises it to 9, so the new item gets 10. The source's "id" is
         // its kind here and selects "bicubic"; its "uuid" is copied as it is, object or not.
         // Without item filters the item has no "corvalith_filters" member at all.
         add_item_for_source(std::nullopt, 6, parse(R"({"name":"Cam","id":"monitor_capture","uuid":{"a":1}})"), s);
       },
       R"({"settings":{"id_counter":10,"items":[{"id":2},{"id":9},{"align":5,"blend_method":"default",)"
       R"("blend_type":"normal","bounds":{"x":0.0,"y":0.0},"bounds_align":0,"bounds_type":0,"crop_bottom":0,)"
       R"("crop_left":0,"crop_right":0,"crop_top":0,"group_item_backup":false,"id":10,"locked":false,"name":"Cam",)"
       R"("pos":{"x":0.0,"y":0.0},"rot":0.0,"scale":{"x":1.0,"y":1.0},"scale_filter":"bicubic",)"
       R"("source_uuid":{"a":1},"visible":true}]}})"},
      {"negative ids and a float counter never raise a new id", R"({"settings":{"id_counter":3.5,"items":[{"id":-5}]}})",
       [](json::Value& s) {
         // The counter 3.5 isn't an integer and counts as 0, and -5 loses to 0, so the first id is
         // 1. The source names two kinds: "browser_source" alone would give "bicubic", so
         // "disable" shows that "versioned_id" decides. The empty list is passed as a value,
         // unlike the row above, and so has to appear on the item.
         const auto item = add_item_for_source(parse("[]"), 0, parse(R"({"versioned_id":"image_source","id":"browser_source"})"), s);
         EXPECT_EQ(item["id"], 1);
         EXPECT_EQ(item["scale_filter"], "disable");
         EXPECT_EQ(item["source_uuid"], nullptr);
         EXPECT_EQ(item["corvalith_filters"], parse("[]"));
       },
       nullptr},
      {"a move of a missing pos starts at 0", R"({"settings":{"items":[{"id":1,"pos":"x"}]}})",
       [](json::Value& s) { EXPECT_TRUE(move_item_by(s, 1, 3, 4)); },
       R"({"settings":{"items":[{"id":1,"pos":{"x":3.0,"y":4.0}}]}})"},
      {"an overflowing move writes null", R"({"settings":{"items":[{"id":1,"pos":{"x":3e38,"y":1}}]}})",
       [](json::Value& s) { EXPECT_TRUE(move_item_by(s, 1, 3e38F, 0)); },
       R"({"settings":{"items":[{"id":1,"pos":{"x":null,"y":1.0}}]}})"},
      {"placing drops other pos members", R"({"settings":{"items":[{"id":1,"pos":{"x":1,"y":2,"z":3}}]}})",
       [](json::Value& s) { EXPECT_TRUE(place_item_at(s, 1, 5, 6)); },
       R"({"settings":{"items":[{"id":1,"pos":{"x":5.0,"y":6.0}}]}})"},
      {"a reset keeps bounds and crops",
       R"({"settings":{"items":[{"id":1,"bounds":{"x":9,"y":9},"crop_left":4,"rot":45,"bounds_type":2}]}})",
       [](json::Value& s) { EXPECT_TRUE(reset_item_placement(s, 1)); },
       R"({"settings":{"items":[{"align":5,"bounds":{"x":9,"y":9},"bounds_type":0,"crop_left":4,"id":1,)"
       R"("pos":{"x":0.0,"y":0.0},"rot":0.0,"scale":{"x":1.0,"y":1.0}}]}})"},
      {"a copied placement keeps what the model lacks",
       R"({"settings":{"items":[{"id":1,"bounds":{"x":9,"y":9},"name":"A"}]}})",
       [](json::Value& s) {
         // The model has no "bounds", so the item's own stay, and its "name" must not replace "A":
         // only placement members and "corvalith_show" come across.
         EXPECT_TRUE(copy_item_placement(s, 1, parse(R"({"pos":{"x":1,"y":1},"corvalith_show":"recording","name":"B"})")));
       },
       R"({"settings":{"items":[{"bounds":{"x":9,"y":9},"corvalith_show":"recording","id":1,"name":"A",)"
       R"("pos":{"x":1,"y":1}}]}})"},
      {"a group box shifts its items", R"({"settings":{"items":[{"pos":{"x":10,"y":0}},{"pos":{"x":30,"y":20}}]}})",
       [](json::Value& s) { fit_group_box(s, 10, -5, 21, 26); },
       R"({"settings":{"custom_size":true,"cx":21,"cy":26,"items":[{"pos":{"x":0.0,"y":5.0}},)"
       R"({"pos":{"x":20.0,"y":25.0}}]}})"},
      {"an item filter enabled on an item without a list", R"({"settings":{"items":[{"id":1}]}})",
       [](json::Value& s) { EXPECT_EQ(set_item_filter_enabled(s, 1, "Blur", false), FilterEditOutcome::NoFilter); },
       R"({"settings":{"items":[{"corvalith_filters":[],"id":1}]}})"},
      {"a filter moved up from the front stays",
       R"({"settings":{"items":[{"id":1,"corvalith_filters":[{"name":"A"},{"name":"B"}]}]}})",
       [](json::Value& s) {
         // "A" is already first, so the move changes nothing but still reports true: the filter
         // was found. Moving "B" to the top then puts it at the front of the list, which makes the
         // front the top for filters, the reverse of the order of items.
         EXPECT_TRUE(move_item_filter(s, 1, "A", FilterMove::Up));
         EXPECT_TRUE(move_item_filter(s, 1, "B", FilterMove::Top));
       },
       R"({"settings":{"items":[{"corvalith_filters":[{"name":"B"},{"name":"A"}],"id":1}]}})"},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message; the loop would otherwise report the same line for each
    // of them.
    SCOPED_TRACE(c.what);
    // Each row parses its own scene, so an edit can't leak into the next row.
    json::Value scene = parse(c.scene);
    c.edit(scene);
    if (c.after != nullptr) {
      // Both sides pass through parse and text_of, so the spacing of the expected literal plays no
      // part in the comparison.
      EXPECT_EQ(text_of(scene), text_of(parse(c.after)));
    }
  }
}

// Two members take the place of the group's item "G", the first with a position and no scale, the
// second with a scale and no position, so the defaults for both are covered as well.
TEST(ItemEdits, UngroupingCarriesTheGroupsPlacementOntoItsItems) {
  json::Value scene = parse(R"({"settings":{"id_counter":3,"items":[{"id":1},{"id":4,"name":"G"},{"id":7}]}})");
  GroupPlacement g;
  g.item_id = 4;
  g.top_index = 1;  // the group sat in the middle
  // A point (x, y) goes to (0x - 1y + 100, 1x + 0y + 50). The first member at (10, 0) lands on
  // (100, 60); the second has no "pos", counts as (0, 0) and lands on (100, 50).
  g.matrix = {0, 1, -1, 0, 100, 50};  // turned by 90 degrees, at (100, 50)
  // Multiplied into each member's scale: the first has none and goes from 1 to -1, the second from
  // 2 to -2, while y stays 1 and 3.
  g.scale_x = -1;                     // mirrored
  g.scale_y = 1;
  // Added to each member's rotation and brought back below a full turn: 300 + 90 = 390 becomes 30,
  // and 0 + 90 stays 90.
  g.rotation = 90;
  // A member without "corvalith_show" takes the group's "stream". The second member keeps its own
  // "recording" and is expected to come out with "visible" false.
  g.item = parse(R"({"corvalith_show":"stream"})");
  ungroup_into_scene(scene, parse(R"([{"pos":{"x":10,"y":0},"rot":300,"bounds":{"x":5,"y":5}},
                                        {"rot":0,"corvalith_show":"recording","scale":{"x":2,"y":3}}])"),
                     g);
  // The counter says 3 but an item already has id 7, so the new ids are 8 and 9 and the counter
  // ends at 9. Both items stand between 1 and 7, where the group was, in their old order.
  EXPECT_EQ(text_of(scene), text_of(parse(R"({"settings":{"id_counter":9,"items":[{"id":1},
      {"bounds":{"x":5.0,"y":5.0},"corvalith_show":"stream","id":8,"pos":{"x":100.0,"y":60.0},"rot":30.0,
       "scale":{"x":-1.0,"y":1.0}},
      {"bounds":{"x":0.0,"y":0.0},"corvalith_show":"recording","id":9,"pos":{"x":100.0,"y":50.0},"rot":90.0,
       "scale":{"x":-2.0,"y":3.0},"visible":false},
      {"id":7}]}})")));
}

TEST(ItemEdits, UngroupingAtTheTopOrPastTheBottom) {
  // The index counts from the top while items are stored bottom first: 0 puts the new item at the
  // end of the array, and 9, more than the three items there are, puts it at the start.
  for (const auto& [top, want] : {std::pair{std::size_t{0}, "[1,2,3,4]"}, std::pair{std::size_t{9}, "[4,1,2,3]"}}) {
    json::Value scene = parse(R"({"settings":{"items":[{"id":1},{"id":2},{"id":3}]}})");
    GroupPlacement g;
    // With no item to replace, the three existing ones all stay and the new one takes id 4, one
    // above the largest.
    g.item_id = 42;  // not in the scene
    g.top_index = top;
    g.item = json::Value::object();
    ungroup_into_scene(scene, parse(R"([{}])"), g);
    json::Value ids = json::Value::array();
    // Only the ids are compared, in array order, since this test is about position and not about
    // the members written.
    for (const auto& item : scene["settings"]["items"]) ids.push_back(item["id"]);
    EXPECT_EQ(text_of(ids), want);
  }
}

}  // namespace
}  // namespace corvalith::studio
