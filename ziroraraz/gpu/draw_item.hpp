// What the compositor draws: a scene is an ordered list of items (later items cover
// earlier ones), each with its picture, placement, scale filter, blend mode,
// opacity and effect chain.
#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "ziroraraz/gpu/effects/effect.hpp"
#include "ziroraraz/gpu/item_rect.hpp"

namespace corvalith::ziroraraz {

enum class ScaleFilter : std::uint8_t { None, Point, Bilinear, Bicubic, Lanczos, Area };
enum class BlendMode : std::uint8_t { Normal, Additive, Subtract, Screen, Multiply, Lighten, Darken };

// A point (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  friend bool operator==(const Affine&, const Affine&) = default;
};
// parent ∘ child: the child applies first.
[[nodiscard]] Affine compose(const Affine& parent, const Affine& child);

struct DrawItem;

// RGBA bytes in memory, 4 a pixel, rows packed.
struct Pixels {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool premultiplied = false;
};
// A source's texture in the compositor's texture table.
struct Texture {
  std::uint64_t source = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool premultiplied = false;
};
// Drawn onto its own canvas first, so its items are cut to it.
struct NestedScene {
  std::vector<DrawItem> items;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
struct Group {
  std::vector<DrawItem> items;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

using ItemContent = std::variant<Pixels, Texture, NestedScene, Group>;

struct DrawItem {
  std::vector<Effect> effects;
  ItemContent content;
  GraphTransform placement;
  float opacity = 1;
  bool srgb_off = false;      // blend and sample the final draw in gamma space
  bool linear_light = false;  // the picture and its colour filters in linear light
  ScaleFilter scale_filter = ScaleFilter::None;
  BlendMode blend_mode = BlendMode::Normal;
};

// A picture on the processor: RGBA bytes, rows top to bottom, no padding.
struct RgbaImage {
  std::vector<std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

}  // namespace corvalith::ziroraraz
