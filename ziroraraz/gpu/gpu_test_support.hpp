// Tests only: one compositor on lavapipe per test process, and small pictures.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ziroraraz/gpu/compositor.hpp"

namespace corvalith::ziroraraz::testing {

// Made on the first call and kept until the process ends, so what one test leaves in it, such as
// cached shader pipelines, is still there for the next.
inline Compositor& test_compositor() {
  static std::shared_ptr<Compositor> c = [] {
    auto made = create_compositor(CompositorOptions{.validation = true});
    if (!made) {
      ADD_FAILURE() << engine_error_text(made.error());
      // ADD_FAILURE only records the failure and goes on, and there is no compositor to return a
      // reference to.
      std::abort();
    }
    return *made;
  }();
  return *c;
}

// A picture of one colour (straight RGBA bytes).
inline Pixels solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> rgba,
                    bool premultiplied = false) {
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < bytes->size(); i += 4) {
    for (std::size_t k = 0; k < 4; ++k) (*bytes)[i + k] = rgba[k];
  }
  // The flag only labels the bytes: nothing is multiplied here, so a caller that sets it passes
  // colours already multiplied by alpha.
  return Pixels{bytes, w, h, premultiplied};
}

inline DrawItem item_of(ItemContent content, float x = 0, float y = 0) {
  DrawItem item;
  item.content = std::move(content);
  item.placement.x = x;
  item.placement.y = y;
  return item;
}

inline std::array<int, 4> pixel(const RgbaImage& img, std::uint32_t x, std::uint32_t y) {
  // Rows follow one another without padding: in a 16 pixel wide picture, pixel (3, 3) starts at
  // byte (3 * 16 + 3) * 4 = 204. The coordinates aren't checked.
  const std::size_t i = (std::size_t{y} * img.width + x) * 4;
  return {img.bytes[i], img.bytes[i + 1], img.bytes[i + 2], img.bytes[i + 3]};
}

// The sRGB curve to linear light, and its inverse below, for values from 0 to 1.
inline double decode(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
inline double encode(double c) {
  return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}
inline int to_byte(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace corvalith::ziroraraz::testing
