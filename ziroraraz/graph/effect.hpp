// A scene item's picture filters, as the compositor draws them: one variant per kind.
// Colours held as floats are straight (not premultiplied), 0 to 1 a channel.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "ziroraraz/ids.hpp"

namespace corvalith::ziroraraz {

// A colour look-up table as the LUT loader gives it; defined with the loader.
struct LutTable;

using Rgba32f = std::array<float, 4>;

namespace effect {

struct RoundedCorners {
  float radius = 40;
};
struct Border {
  float width = 8;
  float radius = 0;
  Rgba32f color{1, 1, 1, 1};
};
struct Shadow {
  bool outside = false;
  Rgba32f color{0, 0, 0, 179.0F / 255.0F};
  float blur = 24;
  float x = 0;
  float y = 12;
};
struct Shape {
  bool stretch = false;
  std::uint32_t shape = 0;  // 0 circle, 1 hexagon, 2 diamond, 3 star, 4+ heart
  float feather = 0;
};
struct BlurArea {
  bool pixelate = false;
  float strength = 24;
  float area_x = 25;
  float area_y = 25;
  float area_w = 50;
  float area_h = 50;
};
struct Look {
  std::uint32_t look = 0;
  float strength = 100;
};
struct Adjust {
  float exposure = 0, contrast = 0, highlights = 0, shadows = 0, saturation = 0, vibrance = 0, temperature = 0,
        tint = 0;
};
struct ChromaKey {
  std::array<std::uint8_t, 3> key{0, 255, 0};
  float similarity = 400, smoothness = 80, spill = 100;
  float opacity = 1;
  float contrast = 0, brightness = 0, gamma = 0;
};
struct ColorCorrection {
  float gamma = 0, contrast = 0, brightness = 0, saturation = 0, hue_shift = 0;
  float opacity = 1;
  std::uint32_t multiply = 0xFFFFFF;  // OBS byte order
  std::uint32_t add = 0;
};
struct ColorKey {
  std::array<std::uint8_t, 3> key{0, 255, 0};
  float similarity = 80, smoothness = 50;
  float opacity = 1;
  float contrast = 0, brightness = 0, gamma = 0;
};
struct LumaKey {
  float max = 1, min = 0, max_smooth = 0, min_smooth = 0;
};
struct Crop {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> size;  // absolute mode: the box kept
};
struct Mask {
  std::uint8_t mode = 1;  // 0 alpha mask, 1 colour mask, 2 multiply, 3 add, 4 subtract
  bool stretch = false;
  SourceId picture = 0;
  float tint_r = 1, tint_g = 1, tint_b = 1;
  float opacity = 1;
};
struct Lut {
  bool passthrough_alpha = false;
  float amount = 1;
  std::shared_ptr<const LutTable> table;
};
struct Scroll {
  bool loop = true;
  float speed_x = 0, speed_y = 0;
  std::optional<std::uint32_t> limit_width, limit_height;
};
// A shader effect: a short WGSL body with four parameters.
struct Custom {
  float param1 = 0.5F, param2 = 0.5F, param3 = 0.5F, param4 = 0.5F;
  std::uint64_t compositor_value = 0;  // always 0 from the reader; the compositor owns it
  std::shared_ptr<const std::string> body;
};
struct Freeze {};
struct Delay {
  bool audio = false;
  std::uint32_t ms = 0;
};
struct Sharpen {
  float amount = 0.08F;
};
struct RemoveBackground {
  bool blur = false;
  float blur_radius = 24;
  float soft_edge = 0.1F;
  SourceId matte = 0;
};

}  // namespace effect

// The position is the variant's number.
using Effect = std::variant<effect::RoundedCorners, effect::Border, effect::Shadow, effect::Shape, effect::BlurArea,
                            effect::Look, effect::Adjust, effect::ChromaKey, effect::ColorCorrection, effect::ColorKey,
                            effect::LumaKey, effect::Crop, effect::Mask, effect::Lut, effect::Scroll, effect::Custom,
                            effect::Freeze, effect::Delay, effect::Sharpen, effect::RemoveBackground>;

}  // namespace corvalith::ziroraraz
