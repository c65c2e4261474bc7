/*
 * Checks the picture built for a projector in two ways. Which tiles there are, with their captions
 * and borders, is flattened into one string per case by described, so a wrong order fails as well
 * as a wrong tile. Their geometry is compared with lay_out_multiview and with fixed numbers. The
 * picture cases start from three_scenes and change only the fields under test.
 */
#include "studio/services/multiview_overlay.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace corvalith::studio {
namespace {

// The text in what and the index name the failing side, as one call makes four checks.
void expect_rect(const TileBox& r, TileBox want, const std::string& what) {
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(r[i], want[i], 0.01) << what << " [" << i << "]";
}

TileBox box(const TileRect& r) { return {r.x, r.y, r.w, r.h}; }

// Studio Mode off and a window as large as the canvas; labels, safe areas and layout keep the
// struct's defaults: on, off and 0.
MultiviewState three_scenes() {
  return {.scenes = {"Main", "Talk", "End"},
          .preview = std::nullopt,
          .canvas_width = 1920,
          .canvas_height = 1080,
          .window_width = 1920,
          .window_height = 1080};
}

// What each tile shows, its caption and its border, in order.
std::string described(const MultiviewPicture& p) {
  std::string out;
  for (const auto& t : p.tiles) {
    // A tile without a scene prints as (program) and one without a caption as a dash, so a missing
    // value can't pass for an empty one.
    out += t.scene.value_or("(program)") + "|" + t.label.value_or("-") + "|";
    out += t.border == kTileGreen ? "green" : t.border == kTileRed ? "red" : t.border == kTileGrey ? "grey" : "?";
    out += t.on_air ? "/on-air " : " ";
  }
  return out;
}

TEST(MultiviewOverlay, TheLayoutSpaceIsTheWindowUpTo1920Wide) {
  // Window width and height, then the expected space. The cases cover scaling down, a window kept
  // as it is, sides of 0, and a height that would round to 0.
  const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> cases = {
      {3840, 2160, 1920, 1080}, {1280, 720, 1280, 720}, {0, 500, 1, 500}, {0, 0, 1, 1}, {5000, 1, 1920, 1}};
  for (const auto& [w, h, lw, lh] : cases) {
    EXPECT_EQ(multiview_layout_space(w, h), std::pair(lw, lh)) << w << "x" << h;
  }
}

TEST(MultiviewOverlay, TheLayoutSettingNamesItsKind) {
  // The capitalised and the empty setting check that anything unknown falls back to 0.
  for (const auto& [setting, kind] : std::vector<std::pair<std::string, int>>{
           {"top", 0}, {"bottom", 1}, {"left", 2}, {"right", 3}, {"scenes_only", 4}, {"Bottom", 0}, {"", 0}}) {
    EXPECT_EQ(multiview_layout_kind(setting), kind) << setting;
  }
}

TEST(MultiviewOverlay, BigViewsAndTilesFollowStudioModeLabelsAndTheLayout) {
  struct Case {
    std::optional<std::string> preview;
    bool labels;
    std::uint8_t layout;
    std::string want;
  };
  // Without a preview the program is the only big view. With "Talk" previewed, both its big view
  // and its small tile turn green, and in layout 4 only the small tile is left to show it.
  const std::vector<Case> cases = {
      {std::nullopt, true, 0, "(program)|Program|red Main|Main|grey/on-air Talk|Talk|grey/on-air End|End|grey/on-air "},
      {"Talk", true, 0,
       "Talk|Preview|green (program)|Program|red Main|Main|grey/on-air Talk|Talk|green/on-air End|End|grey/on-air "},
      {"Talk", true, 4, "Main|Main|grey/on-air Talk|Talk|green/on-air End|End|grey/on-air "},
      {"Talk", false, 2, "Talk|-|green (program)|-|red Main|-|grey/on-air Talk|-|green/on-air End|-|grey/on-air "},
      {std::nullopt, true, 4, "Main|Main|grey/on-air Talk|Talk|grey/on-air End|End|grey/on-air "},
  };
  for (const auto& c : cases) {
    auto state = three_scenes();
    state.preview = c.preview;
    state.labels = c.labels;
    state.layout = c.layout;
    EXPECT_EQ(described(multiview_picture(state)), c.want) << c.preview.value_or("off") << " " << int(c.layout);
  }
}

TEST(MultiviewOverlay, TheRectanglesAreTheTileLayoutsInItsSpace) {
  auto state = three_scenes();
  // Twice 1920 x 1080, so the rectangles must lie in the scaled space, not in the window's pixels.
  state.window_width = 3840;
  state.window_height = 2160;
  state.preview = "Main";
  const auto p = multiview_picture(state);
  EXPECT_EQ(p.layout_width, 1920U);
  EXPECT_EQ(p.layout_height, 1080U);
  EXPECT_EQ(std::tie(p.canvas_width, p.canvas_height), std::tie(state.canvas_width, state.canvas_height));
  // The second argument is true because a preview is set: two big views come before the three
  // scenes, five tiles in all.
  const auto layout = lay_out_multiview(0, true, 3, 1920, 1080, 16.0F / 9.0F);
  ASSERT_EQ(p.tiles.size(), 5U);
  expect_rect(p.tiles[0].rect, box(layout.big[0]), "preview");
  expect_rect(p.tiles[1].rect, box(layout.big[1]), "program");
  for (std::size_t i = 0; i < 3; ++i)
    expect_rect(p.tiles[2 + i].rect, box(layout.tiles[i]), "scene " + std::to_string(i));
}

TEST(MultiviewOverlay, SafeAreasGuideTheBigViewsOnly) {
  // For 640 x 360 the first inset is half of 7 % on each side: 640 * 0.035 = 22.4 and 360 * 0.035
  // = 12.6.
  const auto guides = safe_area_guides({0, 0, 640, 360});
  ASSERT_EQ(guides.size(), 3U);
  expect_rect(guides[0], {22.4F, 12.6F, 595.2F, 334.8F}, "7 %");
  expect_rect(guides[1], {32, 18, 576, 324}, "10 %");
  expect_rect(guides[2], {80, 0, 480, 360}, "4:3");

  auto state = three_scenes();
  state.safe_areas = true;
  // No preview is set, so tile 0 is the program and tiles 1 to 3 are the scenes, which must stay
  // without guides.
  const auto p = multiview_picture(state);
  ASSERT_EQ(p.tiles.size(), 4U);
  ASSERT_EQ(p.tiles[0].guides.size(), 3U);
  expect_rect(p.tiles[0].guides[1], safe_area_guides(p.tiles[0].rect)[1], "the program's");
  for (std::size_t i = 1; i < 4; ++i) EXPECT_TRUE(p.tiles[i].guides.empty());
  state.safe_areas = false;
  EXPECT_TRUE(multiview_picture(state).tiles[0].guides.empty());
}

}  // namespace
}  // namespace corvalith::studio
