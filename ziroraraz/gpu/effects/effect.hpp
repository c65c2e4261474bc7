// An item's picture filters as the compositor draws them: one record per kind, in
// the order of their kind numbers, each run as one or more passes on the card.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "ziroraraz/gpu/effects/lut.hpp"

namespace corvalith::ziroraraz {

namespace effects {

// Colours are straight (not premultiplied), 0..1, sRGB-encoded.
using Rgba = std::array<float, 4>;

struct RoundedCorners {
  float radius = 40;
  friend bool operator==(const RoundedCorners&, const RoundedCorners&) = default;
};
struct Border {
  float width = 8;
  float radius = 0;
  Rgba color{1, 1, 1, 1};
  friend bool operator==(const Border&, const Border&) = default;
};
struct Shadow {
  bool outside = false;  // the shadow's room lies outside the item's box
  Rgba color{0, 0, 0, 179.0F / 255.0F};
  float blur = 24;
  float x = 0;
  float y = 12;
  friend bool operator==(const Shadow&, const Shadow&) = default;
};
struct Shape {
  bool stretch = false;
  std::uint32_t shape = 0;  // 0 circle, 1 hexagon, 2 diamond, 3 star, 4 and above heart
  float feather = 0;
  friend bool operator==(const Shape&, const Shape&) = default;
};
struct BlurArea {
  bool pixelate = false;
  float strength = 0;  // blur radius, or block size, in pixels
  float area_x = 0, area_y = 0, area_w = 100, area_h = 100;  // percent of the picture
  friend bool operator==(const BlurArea&, const BlurArea&) = default;
};
struct Look {
  std::uint32_t look = 0;  // 0..6
  float strength = 100;    // percent
  friend bool operator==(const Look&, const Look&) = default;
};
struct Adjust {
  float exposure = 0, contrast = 0, highlights = 0, shadows = 0, saturation = 0,
        vibrance = 0, temperature = 0, tint = 0;
  friend bool operator==(const Adjust&, const Adjust&) = default;
};
struct ChromaKey {
  std::array<std::uint8_t, 3> key{0, 255, 0};
  float similarity = 400, smoothness = 80, spill = 100;  // thousandths
  float opacity = 1, contrast = 0, brightness = 0, gamma = 0;
  friend bool operator==(const ChromaKey&, const ChromaKey&) = default;
};
struct ColorCorrection {
  float gamma = 0, contrast = 0, brightness = 0, saturation = 0, hue_shift = 0;
  float opacity = 1;
  std::uint32_t multiply = 0xFFFFFFFF;  // 0xAABBGGRR
  std::uint32_t add = 0;
  friend bool operator==(const ColorCorrection&, const ColorCorrection&) = default;
};
struct ColorKey {
  std::array<std::uint8_t, 3> key{0, 255, 0};
  float similarity = 80, smoothness = 50;  // thousandths
  float opacity = 1, contrast = 0, brightness = 0, gamma = 0;
  friend bool operator==(const ColorKey&, const ColorKey&) = default;
};
struct LumaKey {
  float max = 1, min = 0, max_smooth = 0, min_smooth = 0;
  friend bool operator==(const LumaKey&, const LumaKey&) = default;
};
struct Crop {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::optional<std::array<std::uint32_t, 2>> size;  // the kept box's width and height
  friend bool operator==(const Crop&, const Crop&) = default;
};
struct MaskBlend {
  std::uint8_t mode = 0;  // 0 alpha mask, 1 colour mask, 2 multiply, 3 add, 4 subtract
  bool stretch = false;
  std::uint64_t picture = 0;  // the source key of the mask picture
  Rgba tint{1, 1, 1, 1};
  friend bool operator==(const MaskBlend&, const MaskBlend&) = default;
};
struct ApplyLut {
  bool passthrough_alpha = false;
  float amount = 1;
  std::shared_ptr<const Lut> lut;
  // The same table, or one of equal contents.
  friend bool operator==(const ApplyLut& a, const ApplyLut& b) {
    if (a.passthrough_alpha != b.passthrough_alpha || !(a.amount == b.amount)) return false;
    if (a.lut == b.lut) return true;
    return a.lut && b.lut && *a.lut == *b.lut;
  }
};
struct Scroll {
  bool loop = true;
  float speed_x = 0, speed_y = 0;  // pixels a second
  std::uint64_t clock_ms = 0;      // how long the filter has run
  std::optional<std::uint32_t> width, height;
  friend bool operator==(const Scroll&, const Scroll&) = default;
};
struct ShaderEffect {
  std::array<float, 4> params{0, 0, 0, 0};
  std::uint64_t clock_ms = 0;
  std::shared_ptr<const std::string> text;
  // Texts compare by their bytes.
  friend bool operator==(const ShaderEffect& a, const ShaderEffect& b) {
    if (!(a.params == b.params) || a.clock_ms != b.clock_ms) return false;
    if (a.text == b.text) return true;
    return a.text && b.text && *a.text == *b.text;
  }
};
struct Freeze {
  friend bool operator==(const Freeze&, const Freeze&) = default;
};
// Applied by the frame loop; the draw passes over it.
struct VideoDelay {
  bool audio = false;
  std::uint32_t ms = 0;
  friend bool operator==(const VideoDelay&, const VideoDelay&) = default;
};
struct Sharpen {
  float sharpness = 0;
  friend bool operator==(const Sharpen&, const Sharpen&) = default;
};
struct RemoveBackground {
  bool blur = false;  // false: remove the background, true: blur it
  float blur_radius = 0;
  float soft_edge = 0;              // 0..0.4
  std::uint64_t person_mask = 0;    // the source key of the person mask picture
  friend bool operator==(const RemoveBackground&, const RemoveBackground&) = default;
};

}  // namespace effects

using Effect =
    std::variant<effects::RoundedCorners, effects::Border, effects::Shadow, effects::Shape,
                 effects::BlurArea, effects::Look, effects::Adjust, effects::ChromaKey,
                 effects::ColorCorrection, effects::ColorKey, effects::LumaKey, effects::Crop,
                 effects::MaskBlend, effects::ApplyLut, effects::Scroll, effects::ShaderEffect,
                 effects::Freeze, effects::VideoDelay, effects::Sharpen,
                 effects::RemoveBackground>;

// The kind number of an effect (its position above).
[[nodiscard]] inline std::uint8_t effect_kind(const Effect& e) {
  return static_cast<std::uint8_t>(e.index());
}

}  // namespace corvalith::ziroraraz
