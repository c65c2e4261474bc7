// Where a multiview's rectangles lie: one or two big views (preview and program)
// and one tile per scene, in a grid sized for the largest tiles that fit.
#pragma once

#include <cstdint>
#include <vector>

namespace corvalith::studio {

struct TileRect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
};

struct MultiviewLayout {
  std::vector<TileRect> big;    // 0, 1 or 2, the preview first when there are two
  std::vector<TileRect> tiles;  // one a scene, in scene order
};

// Kinds: 0 big views on top, 1 grid on top, 2 big views left, 3 grid left, any
// other the grid alone. `aspect` is the canvas's width over its height.
[[nodiscard]] MultiviewLayout lay_out_multiview(std::uint8_t kind, bool two_big, std::uint64_t count, float width,
                                                float height, float aspect);

// Row by row, the grid centred in the area; a last row that isn't full stays left.
[[nodiscard]] std::vector<TileRect> grid_tiles(TileRect area, std::uint64_t count, float aspect, float gap);

}  // namespace corvalith::studio
