/*
 * Checks the layout against rectangles worked out by hand for 1920 x 1080 and 1280 x 720. The
 * cases cover grids below, beside and without big views, a tie between column counts, a last row
 * that isn't full, and input without scenes or height.
 */
#include "studio/services/multiview_layout.hpp"

#include <gtest/gtest.h>

namespace corvalith::studio {
namespace {

// The tolerance absorbs float rounding; the expected values are written to a hundredth or finer.
void expect_rect(const TileRect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 0.01F);
  EXPECT_NEAR(r.y, y, 0.01F);
  EXPECT_NEAR(r.w, w, 0.01F);
  EXPECT_NEAR(r.h, h, 0.01F);
}

TEST(MultiviewLayout, BigViewsOnTopAndTheWidestGridBelow) {
  // The margin is 0.012 * 1080 = 12.96, so each half is (1054.08 - 12.96) / 2 = 520.56 high, which
  // sets the big views' height.
  const auto l = lay_out_multiview(0, true, 6, 1920, 1080, 16.0F / 9.0F);
  ASSERT_EQ(l.big.size(), 2U);
  expect_rect(l.big[0], 20.52F, 12.96F, 925.44F, 520.56F);
  expect_rect(l.big[1], 974.04F, 12.96F, 925.44F, 520.56F);
  ASSERT_EQ(l.tiles.size(), 6U);  // 3 and 4 columns tie: 4 win
  for (int i = 0; i < 4; ++i) expect_rect(l.tiles[i], 38.16F + 464.16F * i, 546.48F, 451.2F, 253.8F);
  expect_rect(l.tiles[4], 38.16F, 813.24F, 451.2F, 253.8F);
  expect_rect(l.tiles[5], 502.32F, 813.24F, 451.2F, 253.8F);
}

TEST(MultiviewLayout, OtherKindsAndSmallCases) {
  // Kind 4 has no big views, even though two are asked for.
  const auto scenes = lay_out_multiview(4, true, 9, 1920, 1080, 16.0F / 9.0F);
  EXPECT_TRUE(scenes.big.empty());
  ASSERT_EQ(scenes.tiles.size(), 9U);
  expect_rect(scenes.tiles[0], 33.12F, 12.96F, 609.28F, 342.72F);

  const auto one = lay_out_multiview(0, false, 1, 1920, 1080, 16.0F / 9.0F);
  ASSERT_EQ(one.big.size(), 1U);
  expect_rect(one.big[0], 497.28F, 12.96F, 925.44F, 520.56F);
  expect_rect(one.tiles.at(0), 497.28F, 546.48F, 925.44F, 520.56F);

  // Two columns win with (627.04 - 8.64) / 2 = 309.2; a single column of five would be only about
  // 237.5 wide.
  const auto left = lay_out_multiview(2, true, 5, 1280, 720, 16.0F / 9.0F);
  ASSERT_EQ(left.big.size(), 2U);
  expect_rect(left.big[0], 13.68F, 8.64F, 616.96F, 347.04F);
  expect_rect(left.big[1], 13.68F, 364.32F, 616.96F, 347.04F);
  ASSERT_EQ(left.tiles.size(), 5U);
  EXPECT_NEAR(left.tiles[0].w, 309.2F, 0.01F);
  EXPECT_NEAR(left.tiles[0].h, 173.925F, 0.01F);
  EXPECT_EQ(left.tiles[4].x, left.tiles[0].x);  // alone on the third row, at the left
  EXPECT_GT(left.tiles[4].y, left.tiles[2].y);

  const auto empty = lay_out_multiview(1, true, 0, 1920, 1080, 16.0F / 9.0F);
  EXPECT_EQ(empty.big.size(), 2U);
  EXPECT_TRUE(empty.tiles.empty());
  // A height of 0 makes the margin 0 too: the grid comes back empty, while the big views remain
  // with no size.
  const auto flat = lay_out_multiview(0, true, 3, 1920, 0, 16.0F / 9.0F);
  EXPECT_TRUE(flat.tiles.empty());
  EXPECT_EQ(flat.big.at(0).w, 0.0F);
}

}  // namespace
}  // namespace corvalith::studio
