// An item's frame as a view draws it over the picture; the Studio fills these
// without the rest of the view's drawing.
#pragma once

#include <array>

namespace corvalith::ziroraraz {

struct PreviewOutline {
  std::array<std::array<float, 2>, 4> corners{};  // canvas pixels, in order around the item
  std::array<float, 4> color{1, 1, 1, 1};         // straight alpha, in the view's gamma
  float thickness = 1;                            // view pixels
  bool selected = false;
  friend bool operator==(const PreviewOutline&, const PreviewOutline&) = default;
};

}  // namespace corvalith::ziroraraz
