#include "studio/lifecycle/pixel_rect.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvalith::studio {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ViewRectToPixels, CoversTheLogicalRectangleAndStaysPlaceable) {
  struct Case {
    double x, y, w, h, scale;
    PixelRect pixels;
  };
  const Case cases[] = {
      // The right edge is the ceiling of 165.75.
      {10.5, 0, 100, 50, 1.5, {15, 0, 151, 75}},
      {0, 0, 0, 10, 1, {0, 0, 1, 10}},
      {0, 0, -5, 10, 1, {0, 0, 1, 10}},
      {0, 0, 20000, 10, 1, {0, 0, 16384, 10}},
      {-3.5, 2, 10, 10, 2, {-7, 4, 20, 20}},
      // A scale of no use counts as 1.
      {4, 4, 8, 8, 0, {4, 4, 8, 8}},
      {4, 4, 8, 8, -2, {4, 4, 8, 8}},
      {4, 4, 8, 8, kNaN, {4, 4, 8, 8}},
      {4, 4, 8, 8, kInf, {4, 4, 8, 8}},
      // Values that aren't finite: the corner at 0, sides of 1.
      {kNaN, kInf, kNaN, -kInf, 1, {0, 0, 1, 1}},
      // Far out: the corner is held in range, the side is 1 once it can't be told.
      {100000, -100000, 10, 10, 1, {32767, -32768, 10, 10}},
      {1e308, 0, 10, 10, 4, {32767, 0, 1, 40}},
      // At most 16384 pixels a side, whatever the scale.
      {0, 0, 16384, 1, 3, {0, 0, 16384, 3}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(view_rect_to_pixels(c.x, c.y, c.w, c.h, c.scale), c.pixels)
        << c.x << " " << c.y << " " << c.w << " " << c.h << " " << c.scale;
  }
}

}  // namespace
}  // namespace corvalith::studio
