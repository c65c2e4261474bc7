/*
 * Computes the affine placement of a scene item's cropped picture on the canvas. Cropping fixes
 * the size, the bounds mode may then change the scale, and the two alignments add up to the offset
 * of the anchor point. Rotation comes last and turns the picture about that anchor.
 */
#include "ziroraraz/gpu/item_rect.hpp"

#include <cmath>
#include <limits>

namespace corvalith::ziroraraz {

namespace {

// Casting a float outside the target type's range is undefined, so NaN, negative and too large
// values are settled first.
std::uint32_t sat_u32(float v) {
  if (std::isnan(v) || v < 0) return 0;
  if (v >= 4294967296.0F) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}
std::int32_t sat_i32(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0F) return std::numeric_limits<std::int32_t>::max();
  if (v < -2147483648.0F) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}
// Stops at 0 where unsigned subtraction would wrap: cropping 900 from 800 leaves 0.
std::uint32_t sub0(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }

// The high bit wins if both are set, and neither means the middle. The integer half drops the
// fraction, so a span of 101 gives 50. The span is negative when a picture is smaller than its
// bounds.
float aligned(std::uint32_t bits, std::uint32_t high, std::uint32_t low, std::int32_t span) {
  if ((bits & high) != 0) return static_cast<float>(span);
  if ((bits & low) != 0) return 0;
  return static_cast<float>(span / 2);
}

}  // namespace

ItemGeometry compute_item_rect(const GraphTransform& p, std::uint32_t sw, std::uint32_t sh) {
  const std::uint32_t w = sub0(sub0(sw, p.crop_left), p.crop_right);
  const std::uint32_t h = sub0(sub0(sh, p.crop_top), p.crop_bottom);
  float sx = p.scale_x, sy = p.scale_y;
  float ox = 0, oy = 0;
  std::uint32_t cx = 0, cy = 0;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // A picture cropped to nothing takes the plain branch, as its size is a divisor here.
  if (p.bounds_type != BoundsType::None && w > 0 && h > 0) {
    // Sizes drop the sign of the scale while the factors below multiply the signed one, so a
    // flipped item stays flipped.
    const float swd = std::fabs(p.scale_x) * fw, shd = std::fabs(p.scale_y) * fh;
    const float item_aspect = swd / shd;
    const float bounds_aspect = p.bounds_width / p.bounds_height;
    auto inner = [&] {
      // The tighter side decides: 400x100 in 200x200 bounds has aspect 4 against 1, so k = 200 /
      // 400 and the picture becomes 200x50.
      const float k = item_aspect > bounds_aspect ? p.bounds_width / swd : p.bounds_height / shd;
      sx *= k, sy *= k;
    };
    switch (p.bounds_type) {
      case BoundsType::Stretch:
        sx = std::copysign(std::fabs(p.bounds_width / fw), p.scale_x);
        sy = std::copysign(std::fabs(p.bounds_height / fh), p.scale_y);
        break;
      case BoundsType::ScaleInner: inner(); break;
      case BoundsType::ScaleOuter: {
        // The other side decides here: the same 400x100 picture gets k = 200 / 100 = 2 and covers
        // the bounds at 800x200.
        const float k = item_aspect > bounds_aspect ? p.bounds_height / shd : p.bounds_width / swd;
        sx *= k, sy *= k;
        break;
      }
      case BoundsType::ScaleToWidth: sx *= p.bounds_width / swd, sy *= p.bounds_width / swd; break;
      case BoundsType::ScaleToHeight: sx *= p.bounds_height / shd, sy *= p.bounds_height / shd; break;
      case BoundsType::MaxOnly:
        if (swd > p.bounds_width || shd > p.bounds_height) inner();
        break;
      default: break;
    }
    cx = sat_u32(p.bounds_width);
    cy = sat_u32(p.bounds_height);
    // The overhang past the bounds: 200x50 in 200x200 gives dy = -150, centred as -75, which moves
    // the picture 75 down once it is subtracted below.
    const std::int32_t dx = sat_i32(fw * sx - p.bounds_width);
    const std::int32_t dy = sat_i32(fh * sy - p.bounds_height);
    ox = aligned(p.bounds_alignment, kAlignRight, kAlignLeft, dx);
    oy = aligned(p.bounds_alignment, kAlignBottom, kAlignTop, dy);
  } else {
    cx = sat_u32(fw * p.scale_x);
    cy = sat_u32(fh * p.scale_y);
  }
  ox += aligned(p.alignment, kAlignRight, kAlignLeft, static_cast<std::int32_t>(cx));
  oy += aligned(p.alignment, kAlignBottom, kAlignTop, static_cast<std::int32_t>(cy));
  const float theta = p.rotation * 0.017453292F;
  const float sn = std::sin(theta), cs = std::cos(theta);
  ItemGeometry g;
  g.a = sx * cs;
  g.b = sx * sn;
  g.c = -sy * sn;
  g.d = sy * cs;
  // The anchor offset is rotated and then subtracted, so the anchor lands exactly on (x, y) at any
  // angle.
  g.e = (oy * sn - ox * cs) + p.x;
  g.f = (-ox * sn - oy * cs) + p.y;
  g.scale_x = sx;
  g.scale_y = sy;
  return g;
}

}  // namespace corvalith::ziroraraz
