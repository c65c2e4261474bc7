// The one item geometry the Studio and the engine share: the OBS-format placement
// of a scene item and its source's size give the item's affine placement on the
// canvas, so that what the Studio shows and what the engine draws agree exactly.
#pragma once

#include <cstdint>

namespace corvalith::ziroraraz {

struct ItemPlacement {
  float pos_x = 0, pos_y = 0;
  float rot = 0;  // degrees, clockwise on a y-down canvas
  float scale_x = 1, scale_y = 1;
  std::uint32_t align = 5;  // 1 left, 2 right, 4 top, 8 bottom
  std::uint32_t bounds_align = 0;
  float bounds_x = 0, bounds_y = 0;
  std::uint32_t crop_left = 0, crop_top = 0, crop_right = 0, crop_bottom = 0;
  std::uint8_t bounds_type = 0;  // 0 none, 1 stretch, 2 inner, 3 outer, 4 width, 5 height, 6 max only

  friend bool operator==(const ItemPlacement&, const ItemPlacement&) = default;
};

struct ItemGeometry {
  float a = 1, b = 0;  // one source pixel to the right
  float c = 0, d = 1;  // one source pixel down
  float e = 0, f = 0;  // where the cropped picture's top left lands
  float scale_x = 1, scale_y = 1;
};

[[nodiscard]] ItemGeometry compute_item_rect(const ItemPlacement& placement,
                                             std::uint32_t source_width,
                                             std::uint32_t source_height);

}  // namespace corvalith::ziroraraz
