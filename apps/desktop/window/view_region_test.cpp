/*
 * Checks the two steps from cuts to rectangles, mostly on a 200 by 100 window. The first two tests
 * compare whole RegionSpec values, so size, hole order and diameters all count; the last one
 * probes single pixels of a rounded hole through covered, which leaves the exact split into
 * rectangles open.
 */
#include "apps/desktop/window/view_region.hpp"

#include <gtest/gtest.h>

namespace corvalith::desktop {
namespace {

studio::ViewPixels window_with(std::vector<studio::ViewPixels::Cut> cuts) {
  return {0, 0, 200, 100, std::move(cuts), true};
}

TEST(ViewRegion, HolesAreKeptClampedOrDroppedAsTheyLieOnTheWindow) {
  struct Case {
    const char* name;
    std::vector<studio::ViewPixels::Cut> cuts;
    std::optional<RegionSpec> region;
  };
  // A cut's fifth number is a radius, a RegionHole's is a diameter, so 4 comes back as 8. The cut
  // at (150, 50) reaches to (230, 130) and keeps its full size: overhang is not trimmed.
  const Case cases[] = {
      {"no holes", {}, std::nullopt},
      {"a radius over half the width gets half the width",
       {{10, 10, 20, 60, 50}},
       RegionSpec{{{10, 10, 20, 60, 20}}, 200, 100}},
      {"a negative radius is square", {{10, 10, 20, 20, -4}}, RegionSpec{{{10, 10, 20, 20, 0}}, 200, 100}},
      {"wholly outside is dropped, so no region",
       {{-30, 0, 29, 10, 0}, {200, 0, 5, 5, 0}, {0, 100, 5, 5, 0}},
       std::nullopt},
      {"empty holes are dropped",
       {{5, 5, 0, 10, 0}, {5, 5, 10, -1, 0}, {150, 50, 80, 80, 4}},
       RegionSpec{{{150, 50, 80, 80, 8}}, 200, 100}},
      {"touching the corner by one pixel is kept",
       {{-29, -9, 30, 10, 0}},
       RegionSpec{{{-29, -9, 30, 10, 0}}, 200, 100}},
  };
  for (const auto& c : cases) EXPECT_EQ(view_region(window_with(c.cuts)), c.region) << c.name;
}

TEST(ViewRegion, SpecsDifferWhenTheSizeOrAnyHoleDoes) {
  const auto a = view_region(window_with({{10, 10, 20, 20, 4}, {50, 10, 20, 20, 0}}));
  EXPECT_EQ(a, view_region(window_with({{10, 10, 20, 20, 4}, {50, 10, 20, 20, 0}})));
  EXPECT_NE(a, view_region(window_with({{50, 10, 20, 20, 0}, {10, 10, 20, 20, 4}})));  // hole by hole, in order
  EXPECT_NE(a, view_region(window_with({{10, 10, 20, 20, 5}, {50, 10, 20, 20, 0}})));
  auto wider = window_with({{10, 10, 20, 20, 4}, {50, 10, 20, 20, 0}});
  wider.w = 201;
  EXPECT_NE(a, view_region(wider));
}

// Whether the rows cover the pixel (x, y).
bool covered(const std::vector<RegionRow>& rows, int x, int y) {
  for (const auto& r : rows) {
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
  }
  return false;
}

TEST(ViewRegion, ARoundedHoleLeavesItsCornersAndCoversItsMiddle) {
  const auto rows = hole_rows({100, 50, 40, 30, 20});
  EXPECT_TRUE(covered(rows, 120, 65));                            // middle
  EXPECT_TRUE(covered(rows, 100, 65) && covered(rows, 139, 65));  // the sides' middles
  EXPECT_TRUE(covered(rows, 120, 50) && covered(rows, 120, 79));  // top and bottom middles
  // Pixel (102, 52) is column 2 of row 2, where r = 10 and t = 7.5 give an inset of 3, so that row
  // starts at 103.
  for (const auto& [x, y] : {std::pair{100, 50}, {139, 50}, {100, 79}, {139, 79}, {102, 52}}) {
    EXPECT_FALSE(covered(rows, x, y)) << x << "," << y;
  }
  // Edges are half open: 40 columns from 100 end at 139, and 30 rows from 50 end at 79.
  EXPECT_FALSE(covered(rows, 99, 65) || covered(rows, 140, 65) || covered(rows, 120, 80));
  // The rows of the straight middle part are one rectangle.
  EXPECT_LT(rows.size(), 30U);

  const auto square = hole_rows({5, 6, 7, 8, 0});
  // With no inset anywhere, all eight rows merge into one rectangle.
  EXPECT_EQ(square, (std::vector<RegionRow>{{5, 6, 7, 8}}));
}

}  // namespace
}  // namespace corvalith::desktop
