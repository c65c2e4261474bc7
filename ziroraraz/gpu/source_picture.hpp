// Pictures on their way to a source's texture on the card: RGBA from decoders and
// image sources, BGRA from screen capture, NV12 from media files.
#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace corvalith::ziroraraz {

struct RgbaPicture {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // 4 a pixel, rows packed
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct ScreenPicture {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // BGRA, rows packed
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct Nv12Picture {
  std::vector<std::uint8_t> data;  // the Y plane, then height / 2 rows of U, V pairs
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool bt709 = true;
  bool full_range = false;
};

using SourcePicture = std::variant<RgbaPicture, ScreenPicture, Nv12Picture>;

}  // namespace corvalith::ziroraraz
