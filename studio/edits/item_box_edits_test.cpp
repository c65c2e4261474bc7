// The geometric edits of items and groups, on colour sources whose sizes the
// document gives: what lands where on the canvas.
#include "studio/edits/item_box_edits.hpp"

#include <gtest/gtest.h>

#include "studio/document/document_reading.hpp"
#include "studio/document/item_geometry.hpp"
#include "studio/edits/grouping.hpp"
#include "studio/edits/item_actions.hpp"
#include "studio/edits/scene_items.hpp"
#include "studio/testing/stage_testing.hpp"

namespace corvalith::studio {
namespace {

using testing::document_of;
using testing::parse;
using testing::stage_of;
using testing::text_of;

// Wide (1920 × 1080), Bar (100 × 20), Block (100 × 50); scene S holds the items
// given, group G holds Bar and Block.
std::unique_ptr<Stage> stage_with(std::string_view scene_items, std::string_view group_items = "[]") {
  // Every source has a fixed size in its settings, so the expected numbers below can be worked out
  // by hand. The two markers stand where the item lists go.
  std::string text = R"({"current_program_scene":"S","sources":[
    {"id":"color_source_v3","name":"Wide","settings":{"width":1920,"height":1080}},
    {"id":"color_source_v3","name":"Bar","settings":{"width":100,"height":20}},
    {"id":"color_source_v3","name":"Block","settings":{"width":100,"height":50}},
    {"id":"group","name":"G","settings":{"cx":400,"cy":400,"items":@GROUP@}},
    {"id":"scene","name":"S","settings":{"items":@SCENE@}}]})";
  // 7 is the length of either marker.
  text.replace(text.find("@GROUP@"), 7, group_items);
  text.replace(text.find("@SCENE@"), 7, scene_items);
  return stage_of(text, Canvas{1920, 1080, 30});
}

json::Value item_of(Stage& stage, std::string_view scene, std::int64_t id) {
  auto item = scene_item(stage, scene, id);
  // A failure is recorded and a null value returned, because ASSERT macros can't be used in a
  // function that returns a value. The error is read only when there is one.
  EXPECT_TRUE(item) << (item ? "" : item.error().text);
  return item ? *item : json::Value();
}

// Gives the position as JSON text, so comparisons with it are exact, down to the ".0" of a float.
std::string pos_of(Stage& stage, std::string_view scene, std::int64_t id) {
  return text_of(item_of(stage, scene, id)["pos"]);
}

TEST(ItemBoxEdits, ABoxSetsScaleOrBoundsAndPutsTheCornerThere) {
  auto stage = stage_with(R"([{"id":1,"name":"Wide","scale":{"x":-1,"y":1},"align":0},
                              {"id":2,"name":"Wide","bounds_type":2,"bounds":{"x":1920,"y":1080},"align":5}])");
  // 960 / 1920 and 540 / 1080 both give 0.5, and the mirrored x axis keeps its minus sign. The
  // alignment changes from 0 to 5, so that the stored position is the corner itself.
  auto view = set_item_box(*stage, "S", 1, 10, 20, 960, 540);
  ASSERT_TRUE(view) << view.error().text;
  const auto a = item_of(*stage, "S", 1);
  EXPECT_EQ(text_of(a["scale"]), R"({"x":-0.5,"y":0.5})");
  EXPECT_EQ(a["align"], 5);
  EXPECT_EQ(text_of(a["pos"]), R"({"x":10.0,"y":20.0})");
  EXPECT_EQ(view->frame[4], 10.0F);

  ASSERT_TRUE(set_item_box(*stage, "S", 2, 0, 0, 1600, 900));  // 16:9 keeps "fit"
  EXPECT_EQ(item_of(*stage, "S", 2)["bounds_type"], 2);
  // 800 / 600 is 1.333 against the picture's 1.778, a difference of 25 percent and far over the
  // tolerance of 0.005, so bounds type 2 gives way to 1.
  ASSERT_TRUE(set_item_box(*stage, "S", 2, 0, 0, 800, 600));  // 4:3 stretches
  const auto b = item_of(*stage, "S", 2);
  EXPECT_EQ(b["bounds_type"], 1);
  EXPECT_EQ(b["bounds_align"], 0);
  EXPECT_EQ(text_of(b["bounds"]), R"({"x":800.0,"y":600.0})");
}

TEST(ItemBoxEdits, ACropKeepsTheVisiblePartWhereItWas) {
  struct Case {
    int old_left, old_right, left, right, want_left, want_right;
  };
  // Both cases ask for 1200 + 900 = 2100 pixels of a 1920 wide picture, where at most 1919 may go.
  // The crop that grew takes the cut: 1919 - 900 = 1019 on the left, then 1919 - 1200 = 719 on the
  // right.
  for (const auto& c : {Case{0, 900, 1200, 900, 1019, 900}, Case{1200, 0, 1200, 900, 1200, 719}}) {
    auto stage = stage_with(R"([{"id":1,"name":"Wide","align":5,"crop_left":)" + std::to_string(c.old_left) +
                            R"(,"crop_right":)" + std::to_string(c.old_right) + "}]");
    ASSERT_TRUE(set_item_crop(*stage, "S", 1, c.left, 0, c.right, 0));
    const auto item = item_of(*stage, "S", 1);
    EXPECT_EQ(item["crop_left"], c.want_left);
    EXPECT_EQ(item["crop_right"], c.want_right);
  }
  auto stage = stage_with(R"([{"id":1,"name":"Wide","align":5,"pos":{"x":10,"y":10},"scale":{"x":2,"y":2}}])");
  // The corner moves right by 100 * 2 = 200 canvas pixels, from 10 to 210, so the pixels that
  // remain visible don't move.
  ASSERT_TRUE(set_item_crop(*stage, "S", 1, 100, 0, 0, 0));
  EXPECT_EQ(pos_of(*stage, "S", 1), R"({"x":210.0,"y":10.0})");  // 100 picture pixels at scale 2
}

TEST(ItemBoxEdits, AGroupRefitsAroundItsItemsWithoutMovingThem) {
  auto stage = stage_with(R"([{"id":1,"name":"G","align":5,"pos":{"x":300,"y":300}}])",
                          R"([{"id":2,"name":"Bar","align":5,"pos":{"x":-50,"y":10}},
                              {"id":3,"name":"Block","align":5,"pos":{"x":50,"y":10}}])");
  // Bar covers (-50, 10) to (50, 30) and Block (50, 10) to (150, 60), so together they span 200 by
  // 50 from (-50, 10).
  ASSERT_TRUE(refit_group(*stage, "S", 1));
  const auto doc = document_of(*stage);
  const auto& g = *find_source_in(doc, "G");
  EXPECT_EQ(g["settings"]["cx"], 200);
  EXPECT_EQ(g["settings"]["cy"], 50);
  EXPECT_EQ(g["settings"]["custom_size"], true);
  // Both children shift by (50, -10), which brings the smallest corner to the group's origin.
  EXPECT_EQ(text_of(g["settings"]["items"][0]["pos"]), R"({"x":0.0,"y":0.0})");
  EXPECT_EQ(text_of(g["settings"]["items"][1]["pos"]), R"({"x":100.0,"y":0.0})");
  // The group item moves the opposite way, from (300, 300) to (250, 310), which cancels the
  // children's shift on the canvas.
  EXPECT_EQ(pos_of(*stage, "S", 1), R"({"x":250.0,"y":310.0})");
}

TEST(ItemBoxEdits, GroupingAndMovingInAndOutKeepWhatTheCanvasShows) {
  auto stage = stage_with(R"([{"id":1,"name":"Block","align":5,"pos":{"x":100,"y":100},"scale":{"x":2,"y":2}},
                              {"id":2,"name":"Bar","align":5,"pos":{"x":250,"y":150},"scale":{"x":1.5,"y":12.5}}])");
  // At these scales Block covers (100, 100) to (300, 200) and Bar (250, 150) to (400, 400). Their
  // union starts at (100, 100) and measures 300 by 300, which leaves Bar at (150, 50) inside.
  auto group = group_scene_items(*stage, "Duo", "S", {1, 2});
  ASSERT_TRUE(group) << group.error().text;
  const auto doc = document_of(*stage);
  const auto& duo = *find_source_in(doc, "Duo");
  EXPECT_EQ(duo["settings"]["cx"], 300);
  EXPECT_EQ(duo["settings"]["cy"], 300);
  EXPECT_EQ(text_of(duo["settings"]["items"][1]["pos"]), R"({"x":150.0,"y":50.0})");
  EXPECT_EQ(pos_of(*stage, "S", group->id), R"({"x":100.0,"y":100.0})");
  // The frame lists the horizontal side, the vertical side and then the corner.
  EXPECT_EQ(group->frame, (std::vector<float>{300, 0, 0, 300, 100, 100}));

  // An item at (100, 50) into a group whose item sits at (100, 50): (0, 0) inside, until
  // the group refits around its turned corner.
  auto other = stage_with(R"([{"id":1,"name":"G","align":5,"pos":{"x":100,"y":50}},
                              {"id":4,"name":"Bar","align":5,"pos":{"x":100,"y":50},"rot":30}])",
                          R"([{"id":2,"name":"Block","align":5}])");
  ASSERT_TRUE(move_item_to_group(*other, "S", 4, 1));
  // The item doesn't keep its id: 4 becomes 5 inside the group, and 6 once it is moved out again.
  const auto inside = item_of(*other, "G", 5);
  EXPECT_EQ(inside["rot"], 30.0);
  // The turned bar's lower left corner reaches 20 * sin 30 = 10 to the left of its origin, so the
  // refit moves both the group and its children. The check is therefore made on the canvas and not
  // on the position inside.
  const auto on_canvas = describe_item_on_canvas(*other, "S", 5);
  ASSERT_TRUE(on_canvas);
  EXPECT_NEAR(on_canvas->frame[4], 100, 0.01);
  EXPECT_NEAR(on_canvas->frame[5], 50, 0.01);
  ASSERT_TRUE(move_item_to_group(*other, "S", 5, std::nullopt));
  EXPECT_EQ(pos_of(*other, "S", 6), R"({"x":100.0,"y":50.0})");
  EXPECT_EQ(move_item_to_group(*other, "S", 6, std::nullopt).error().text, "It isn't in a group.");
  // Item 6 is no group either, but the refusal reported is that item 1 is one.
  EXPECT_EQ(move_item_to_group(*other, "S", 1, 6).error().text, "A group can't go in a group.");
}

TEST(ItemBoxEdits, ActionsTurnFlipAndFitInPlace) {
  auto stage = stage_with(R"([{"id":1,"name":"Bar","align":5,"pos":{"x":0,"y":0}},
                              {"id":2,"name":"Bar","align":5,"rot":300,"corvalith_show":"stream"},
                              {"id":3,"name":"G","align":5,"pos":{"x":50,"y":50},"rot":30,"scale":{"x":2,"y":2}}])",
                          R"([{"id":7,"name":"Block","align":5}])");
  // Angles wrap into one turn: 0 - 90 is stored as 270, and below 300 + 90 as 30.
  ASSERT_TRUE(edit_scene_item(*stage, "S", 1, ItemAction::RotateCcw));
  EXPECT_EQ(item_of(*stage, "S", 1)["rot"], 270.0);
  ASSERT_TRUE(edit_scene_item(*stage, "S", 2, ItemAction::RotateCw));
  EXPECT_EQ(item_of(*stage, "S", 2)["rot"], 30.0);
  ASSERT_TRUE(edit_scene_item(*stage, "S", 2, ItemAction::StreamAndRecording));
  // Showing in both outputs is stored as the absence of the field, not as a value of its own.
  EXPECT_FALSE(item_of(*stage, "S", 2).contains("corvalith_show"));

  // Flipped in place: the middle of the bar stays at (50, 10).
  auto flip = stage_with(R"([{"id":1,"name":"Bar","align":5}])");
  ASSERT_TRUE(edit_scene_item(*flip, "S", 1, ItemAction::FlipH));
  const auto flipped = describe_item_on_canvas(*flip, "S", 1);
  ASSERT_TRUE(flipped);
  const auto& f = flipped->frame;
  // The middle is the corner plus half of each side. After the flip the horizontal side points
  // left, so the corner has to be at 100 for 100 - 50 to give 50.
  EXPECT_NEAR(f[4] + f[0] / 2 + f[2] / 2, 50, 0.01);
  EXPECT_NEAR(f[5] + f[1] / 2 + f[3] / 2, 10, 0.01);
  EXPECT_EQ(text_of(item_of(*flip, "S", 1)["scale"]), R"({"x":-1.0,"y":1.0})");

  // Fitted inside a group turned by 30 degrees and scaled by 2.
  ASSERT_TRUE(edit_scene_item(*stage, "S", 7, ItemAction::Fit));
  const auto fitted = item_of(*stage, "G", 7);
  // The item's own turn cancels the group's: 330 + 30 is a full turn, so the picture is upright on
  // the canvas.
  EXPECT_FLOAT_EQ(fitted["rot"].get<float>(), 330);
  // The canvas size of 1920 by 1080 divided by the group's scale of 2.
  EXPECT_EQ(text_of(fitted["bounds"]), R"({"x":960.0,"y":540.0})");
  EXPECT_EQ(fitted["bounds_type"], 2);
}

}  // namespace
}  // namespace corvalith::studio
