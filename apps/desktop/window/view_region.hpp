// What a view window's shape is: the window's rectangle with the page's holes
// cut out, each hole a rectangle with rounded corners. The X Shape extension
// takes a region as rectangles, so a rounded hole is given as one rectangle per
// run of rows that share the same inset.
//
//   auto region = view_region(at);  // none: the whole window, no shape
//   if (region != applied) { ... hole_rows(hole) ... }
#pragma once

#include <optional>
#include <vector>

#include "studio/lifecycle/studio_views.hpp"

namespace corvalith::desktop {

// One hole in window pixels, relative to the window's corner; `diameter` is
// that of the corner circles.
struct RegionHole {
  int x = 0, y = 0, w = 0, h = 0, diameter = 0;
  friend bool operator==(const RegionHole&, const RegionHole&) = default;
};

// The shape put on a window: equal specs give the same shape, so an equal one
// is not put again.
struct RegionSpec {
  std::vector<RegionHole> holes;  // at least one
  int width = 1;
  int height = 1;
  friend bool operator==(const RegionSpec&, const RegionSpec&) = default;
};

struct RegionRow {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const RegionRow&, const RegionRow&) = default;
};

// The holes of a placement that touch the window, each radius at most half the
// hole's width and height; none when no hole is left.
[[nodiscard]] std::optional<RegionSpec> view_region(const studio::ViewPixels& at);

// The rectangles that together cover one rounded hole, top to bottom.
[[nodiscard]] std::vector<RegionRow> hole_rows(const RegionHole& hole);

}  // namespace corvalith::desktop
