/*
 * Builds a fixed NV12 picture from coordinates alone, so a writer and a checker get equal bytes
 * without sharing any data.
 */
#include "wincam/testing/test_pattern.hpp"

namespace corvalith::wincam::testing {

std::vector<std::uint8_t> test_pattern(std::uint32_t w, std::uint32_t h) {
  // Needs even sizes: 640 × 360 takes 345,600 bytes.
  std::vector<std::uint8_t> nv12(std::size_t{w} * h * 3 / 2);
  for (std::uint32_t y = 0; y < h; ++y) {
    // Luma stays within 16 to 235.
    for (std::uint32_t x = 0; x < w; ++x)
      nv12[std::size_t{y} * w + x] = static_cast<std::uint8_t>(16 + (x + 3 * y) % 220);
  }
  std::uint8_t* uv = nv12.data() + std::size_t{w} * h;
  for (std::uint32_t j = 0; j < h / 2; ++j) {
    for (std::uint32_t i = 0; i < w / 2; ++i) {
      // U runs from 40 to 219 across, V from 60 to 209 down.
      uv[std::size_t{j} * w + 2 * i] = static_cast<std::uint8_t>(40 + (i * 7) % 180);
      uv[std::size_t{j} * w + 2 * i + 1] = static_cast<std::uint8_t>(60 + (j * 5) % 150);
    }
  }
  return nv12;
}

}  // namespace corvalith::wincam::testing
