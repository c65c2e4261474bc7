/*
 * Turns a placement's cuts into a shape that can be compared, and then into plain rectangles.
 * view_region filters the cuts and limits their radii, keeping their order and any part that
 * overhangs the window; hole_rows then works on one hole at a time, row by row, and knows nothing
 * of the window's size.
 */
#include "apps/desktop/window/view_region.hpp"

#include <algorithm>
#include <cmath>

namespace corvalith::desktop {

std::optional<RegionSpec> view_region(const studio::ViewPixels& at) {
  RegionSpec spec;
  spec.width = std::max(at.w, 1);
  spec.height = std::max(at.h, 1);
  for (const auto& cut : at.cuts) {
    if (cut.w <= 0 || cut.h <= 0) continue;
    if (cut.x + cut.w < 1 || cut.y + cut.h < 1 || cut.x >= spec.width || cut.y >= spec.height) continue;
    // A radius of 50 on a 20 by 60 hole becomes min(50, 10, 30) = 10, kept as diameter 20.
    const int radius = std::min({std::max(cut.r, 0), cut.w / 2, cut.h / 2});
    spec.holes.push_back({cut.x, cut.y, cut.w, cut.h, radius * 2});
  }
  if (spec.holes.empty()) return std::nullopt;
  return spec;
}

std::vector<RegionRow> hole_rows(const RegionHole& hole) {
  std::vector<RegionRow> rows;
  if (hole.w <= 0 || hole.h <= 0) return rows;
  const double r = std::clamp(hole.diameter, 0, std::min(hole.w, hole.h)) / 2.0;
  auto inset_of = [&](int row) {
    // Distance of the row's middle from the corner circles' centres, upwards or downwards.
    double t = 0;
    if (row + 0.5 < r) {
      t = r - (row + 0.5);
    } else if (row + 0.5 > hole.h - r) {
      t = row + 0.5 - (hole.h - r);
    }
    if (t <= 0) return 0;
    // With r = 10, row 0 has t = 9.5 and an inset of lround(10 - 3.12) = 7.
    return static_cast<int>(std::lround(r - std::sqrt(std::max(r * r - t * t, 0.0))));
  };
  for (int row = 0; row < hole.h; ++row) {
    const int inset = inset_of(row);
    const RegionRow next{hole.x + inset, hole.y + row, hole.w - 2 * inset, 1};
    if (!rows.empty() && rows.back().x == next.x && rows.back().w == next.w &&
        rows.back().y + rows.back().h == next.y) {
      ++rows.back().h;
    } else if (next.w > 0) {
      rows.push_back(next);
    }
  }
  return rows;
}

}  // namespace corvalith::desktop
