// A view's rectangle in the page's logical units as whole pixels of a native window:
// the pixels cover the whole logical rectangle, and any input, however wild, gives a
// window of at least 1 by 1 pixel at a position X can place.
#pragma once

#include <cstdint>

namespace corvalith::studio {

struct PixelRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Sides from 1 to 16384 logical units; the corner within −32768 to 32767 pixels.
[[nodiscard]] PixelRect view_rect_to_pixels(double x, double y, double width, double height, double scale);

}  // namespace corvalith::studio
