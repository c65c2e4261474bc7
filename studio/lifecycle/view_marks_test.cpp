/*
 * Checks which items view_marks outlines, in what order and with what shape, on one small scene. A
 * table covers the choice of frames, picks and guides; a second test covers corners, thickness and
 * colours. Outlines carry no item id, so the table's checks recognise them by their top-left
 * corner.
 */
#include "studio/lifecycle/view_marks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "studio/document/item_view.hpp"

namespace corvalith::studio {
namespace {

// The frame is the top edge, the left edge and the top-left corner, each as x and y.
ItemView item(std::int64_t id, std::vector<float> frame, bool visible = true) {
  ItemView v;
  v.id = id;
  v.name = "item " + std::to_string(id);
  v.frame = std::move(frame);
  v.visible = visible;
  return v;
}

// 100 × 50 at (10, 20), turned a quarter round at (300, 0), a missing source,
// and a hidden one; the group's child sits after its group.
std::vector<ItemView> scene() {
  // Flattened, the scene runs 1, 2, 3, 6, 4, 5, and that order decides the colours.
  auto group = item(4, {200, 0, 0, 100, 0, 200});
  group.group = true;
  group.children.push_back(item(5, {20, 0, 0, 20, 10, 210}));
  return {item(1, {100, 0, 0, 50, 10, 20}), item(2, {0, 100, -50, 0, 300, 0}), item(3, {0, 0, 0, 0, 0, 0}),
          item(6, {10, 0, 0, 10, 0, 0}, false), group};
}

std::vector<std::int64_t> ids(const ViewMarks& marks, bool selected) {
  std::vector<std::int64_t> out;
  const auto all = scene();
  for (const auto& o : marks.outlines) {
    if (o.selected != selected) continue;
    // Known by their top-left corner.
    for (const auto* v : {&all[0], &all[1], &all[3], &all[4], &all[4].children[0]}) {
      if (o.corners[0][0] == v->frame[4] && o.corners[0][1] == v->frame[5]) out.push_back(v->id);
    }
  }
  return out;
}

TEST(ViewMarks, FramesPicksAndGuidesFollowTheSelection) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> picked;
    bool frames, guides;
    std::vector<std::int64_t> framed, selected;
    bool has_guides;
  };
  // The framed ids are expected in scene order and the selected ones in pick order. A picked item
  // leaves the framed list, as items 5 and 1 do, so it is not outlined twice.
  const std::vector<Case> cases{
      {"nothing asked", {}, false, true, {}, {}, false},
      {"frames of the shown, present items", {}, true, false, {1, 2, 4, 5}, {}, false},
      {"guides need a pick", {}, true, true, {1, 2, 4, 5}, {}, false},
      {"a pick alone, its guides", {2}, false, true, {}, {2}, true},
      {"the primary first, a child found in its group", {5, 1}, true, false, {2, 4}, {5, 1}, false},
      {"a hidden item picked shows", {6}, false, false, {}, {6}, false},
      {"an id the scene lacks, or no picture", {9, 3}, false, true, {}, {}, false},
  };
  for (const auto& c : cases) {
    const auto marks = view_marks(scene(), c.picked, c.frames, c.guides, 2.0);
    EXPECT_EQ(ids(marks, false), c.framed) << c.name;
    EXPECT_EQ(ids(marks, true), c.selected) << c.name;
    EXPECT_EQ(marks.guides.has_value(), c.has_guides) << c.name;
  }
}

TEST(ViewMarks, CornersGoRoundTheItemAndLinesScaleWithTheView) {
  const auto marks = view_marks(scene(), {2}, true, true, 1.5);
  // Items 1, 4 and 5 get plain outlines and the picked item 2 follows them; items 3 and 6 get
  // none.
  ASSERT_EQ(marks.outlines.size(), 4U);
  const auto& turned = marks.outlines.back();
  ASSERT_TRUE(turned.selected);
  // The top edge runs down by 100 and the left edge runs left by 50, so the corners start at (300,
  // 0) and end at (250, 0).
  const std::array<std::array<float, 2>, 4> around{{{300, 0}, {300, 100}, {250, 100}, {250, 0}}};
  EXPECT_EQ(turned.corners, around);
  // A picked outline is twice the scale, 2 × 1.5, and a plain one is the scale itself.
  EXPECT_FLOAT_EQ(turned.thickness, 3.0F);
  EXPECT_FLOAT_EQ(marks.outlines.front().thickness, 1.5F);
  // Without a pick the outlines are those of 1, 2, 4 and 5, so index 1 is item 2 again.
  EXPECT_EQ(marks.guides, std::optional<float>(1.5F));
  // Each item keeps its colour whether picked or not.
  EXPECT_EQ(turned.color, view_marks(scene(), {}, true, false, 1).outlines[1].color);
  EXPECT_NE(marks.outlines[0].color, marks.outlines[1].color);
  // A scale the page didn't give counts as one.
  EXPECT_FLOAT_EQ(view_marks(scene(), {1}, false, false, 0).outlines[0].thickness, 2.0F);
}

}  // namespace
}  // namespace corvalith::studio
