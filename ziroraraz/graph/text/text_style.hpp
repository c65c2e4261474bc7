// How a text looks: font, colours, outline, shadow, wrapping, alignment and the
// background box. Shared by text, countdown and web-text sources.
#pragma once

#include <cstdint>
#include <string>

namespace corvalith::ziroraraz {

// Colours are OBS's packed form 0xAABBGGRR (red in the lowest byte).
struct TextStyle {
  std::uint64_t reserved = 0;  // kept empty by the reader; the text drawing owns it
  std::string face;
  bool drop_shadow = false;
  std::uint32_t shadow_offset_x = 4;
  std::uint32_t shadow_offset_y = 4;
  std::uint32_t shadow_color = 0xFF000000;
  bool wrap = false;
  std::uint32_t wrap_width = 0;
  bool outline = false;
  float outline_width = 2.0F;
  std::uint32_t outline_color = 0xFF000000;
  float size = 48.0F;
  std::uint32_t color1 = 0xFFFFFFFF;
  std::uint32_t margin = 0;
  bool bold = false;
  bool italic = false;
  bool gradient = false;
  std::uint32_t color2 = 0xFFFFFFFF;
  bool background = false;
  std::uint32_t background_color = 0;
  std::uint8_t align = 0;  // 0 left, 1 center, 2 right

  // Every field, floats exactly (a NaN size is never equal, not even to itself).
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};


}  // namespace corvalith::ziroraraz
