/*
 * Computes a multiview's rectangles from plain numbers, with no state kept between calls.
 * lay_out_multiview takes a margin of 1.2 % of the height, splits the space into one half for the
 * big views and one for the grid, places the views with fit and leaves the tiles to grid_tiles.
 * The same margin separates the halves, the views and the tiles.
 */
#include "studio/services/multiview_layout.hpp"

#include <algorithm>
#include <cmath>

namespace corvalith::studio {

namespace {

// The largest rectangle of this aspect, centred in the box. The negated test also catches NaN and
// gives a rectangle of no size at the box's corner.
TileRect fit(float x, float y, float w, float h, float aspect) {
  if (!(aspect > 0 && w > 0 && h > 0)) return {x, y, 0, 0};
  const float vw = aspect < w / h ? aspect * h : w;
  const float vh = aspect < w / h ? h : w / aspect;
  return {x + (w - vw) / 2, y + (h - vh) / 2, vw, vh};
}

}  // namespace

std::vector<TileRect> grid_tiles(TileRect area, std::uint64_t count, float aspect, float gap) {
  std::vector<TileRect> out;
  if (count == 0 || area.w <= 0 || area.h <= 0) return out;
  const auto rows = [&](std::uint64_t k) { return (count + k - 1) / k; };
  // The tile width k columns allow: the smaller of what the gaps leave across and the row height
  // turned into a width. Six tiles in 1894.08 x 520.56 with a gap of 12.96 and 4 columns:
  // min(463.8, 451.2).
  const auto size = [&](std::uint64_t k) {
    const float across = (area.w - static_cast<float>(k - 1) * gap) / static_cast<float>(k);
    const auto r = static_cast<float>(rows(k));
    const float down = ((area.h - (r - 1) * gap) / r) * aspect;
    return std::isnan(down) ? across : std::min(across, down);
  };
  std::uint64_t columns = 1;
  float best = size(1);
  for (std::uint64_t k = 2; k <= count; ++k) {
    const float s = size(k);
    // A tie goes to more columns: 3 columns give 451.2 there as well, since they also need two
    // rows.
    if (s >= best) {
      best = s;
      columns = k;
    }
  }
  const auto r = rows(columns);
  // Gaps wider than the area make best negative; the tiles then have no width, but there are still
  // count of them.
  const float tw = std::max(best, 0.0F);
  const float th = tw / aspect;
  const auto c = static_cast<float>(columns);
  const float x0 = area.x + (area.w - (c * tw + (c - 1) * gap)) / 2;
  const float y0 = area.y + (area.h - (static_cast<float>(r) * th + static_cast<float>(r - 1) * gap)) / 2;
  out.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    out.push_back({x0 + static_cast<float>(i % columns) * (tw + gap),
                   y0 + static_cast<float>(i / columns) * (th + gap), tw, th});
  }
  return out;
}

MultiviewLayout lay_out_multiview(std::uint8_t kind, bool two_big, std::uint64_t count, float width, float height,
                                  float aspect) {
  const float m = 0.012F * height;
  const TileRect area{m, m, width - 2 * m, height - 2 * m};
  MultiviewLayout out;
  TileRect views;
  TileRect grid;
  const bool stacked = kind == 0 || kind == 1;
  if (stacked) {
    const float h2 = (area.h - m) / 2;
    const TileRect upper{m, m, area.w, h2};
    const TileRect lower{m, m + h2 + m, area.w, h2};
    views = kind == 0 ? upper : lower;
    grid = kind == 0 ? lower : upper;
  } else if (kind == 2 || kind == 3) {
    const float w2 = (area.w - m) / 2;
    const TileRect left{m, m, w2, area.h};
    const TileRect right{m + w2 + m, m, w2, area.h};
    views = kind == 2 ? left : right;
    grid = kind == 2 ? right : left;
  } else {
    out.tiles = grid_tiles(area, count, aspect, m);
    return out;
  }
  if (!two_big) {
    out.big.push_back(fit(views.x, views.y, views.w, views.h, aspect));
  } else if (stacked) {
    const float cw = (views.w - m) / 2;
    // The second view is the first one shifted by a cell and the margin, so both sit alike in
    // their cells.
    const auto first = fit(views.x, views.y, cw, views.h, aspect);
    out.big = {first, {first.x + cw + m, first.y, first.w, first.h}};
  } else {
    const float ch = (views.h - m) / 2;
    const auto first = fit(views.x, views.y, views.w, ch, aspect);
    out.big = {first, {first.x, first.y + ch + m, first.w, first.h}};
  }
  out.tiles = grid_tiles(grid, count, aspect, m);
  return out;
}

}  // namespace corvalith::studio
