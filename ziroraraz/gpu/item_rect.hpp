// The one item geometry the Studio and the engine share: the OBS-format placement
// of a scene item and its source's size give the item's affine placement on the
// canvas, so that what the Studio shows and what the engine draws agree exactly.
#pragma once

#include <cstdint>

namespace corvalith::ziroraraz {

// OBS's "bounds_type" numbers.
enum class BoundsType : std::uint8_t {
  None = 0,
  Stretch = 1,
  ScaleInner = 2,
  ScaleOuter = 3,
  ScaleToWidth = 4,
  ScaleToHeight = 5,
  MaxOnly = 6,
};

// Alignment bits: 0 middle, 1 left, 2 right, 4 top, 8 bottom.
inline constexpr std::uint32_t kAlignLeft = 1;
inline constexpr std::uint32_t kAlignRight = 2;
inline constexpr std::uint32_t kAlignTop = 4;
inline constexpr std::uint32_t kAlignBottom = 8;

// A scene item's placement as the scene document stores it, from the scene graph to
// the draw.
struct GraphTransform {
  float x = 0;
  float y = 0;
  float rotation = 0;  // degrees
  float scale_x = 1;
  float scale_y = 1;
  std::uint32_t alignment = kAlignLeft | kAlignTop;
  std::uint32_t bounds_alignment = 0;
  float bounds_width = 0;
  float bounds_height = 0;
  std::uint32_t crop_left = 0;
  std::uint32_t crop_top = 0;
  std::uint32_t crop_right = 0;
  std::uint32_t crop_bottom = 0;
  BoundsType bounds_type = BoundsType::None;
  friend bool operator==(const GraphTransform&, const GraphTransform&) = default;
};

struct ItemGeometry {
  float a = 1, b = 0;  // one source pixel to the right
  float c = 0, d = 1;  // one source pixel down
  float e = 0, f = 0;  // where the cropped picture's top left lands
  float scale_x = 1, scale_y = 1;
};

[[nodiscard]] ItemGeometry compute_item_rect(const GraphTransform& placement,
                                             std::uint32_t source_width,
                                             std::uint32_t source_height);

}  // namespace corvalith::ziroraraz
