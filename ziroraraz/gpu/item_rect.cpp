#include "ziroraraz/gpu/item_rect.hpp"

#include <cmath>
#include <limits>

namespace corvalith::ziroraraz {

namespace {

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
std::uint32_t sub0(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }

float aligned(std::uint32_t bits, std::uint32_t high, std::uint32_t low, std::int32_t span) {
  if ((bits & high) != 0) return static_cast<float>(span);
  if ((bits & low) != 0) return 0;
  return static_cast<float>(span / 2);
}

}  // namespace

ItemGeometry compute_item_rect(const ItemPlacement& p, std::uint32_t sw, std::uint32_t sh) {
  const std::uint32_t w = sub0(sub0(sw, p.crop_left), p.crop_right);
  const std::uint32_t h = sub0(sub0(sh, p.crop_top), p.crop_bottom);
  float sx = p.scale_x, sy = p.scale_y;
  float ox = 0, oy = 0;
  std::uint32_t cx = 0, cy = 0;
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  if (p.bounds_type != 0 && w > 0 && h > 0) {
    const float swd = std::fabs(p.scale_x) * fw, shd = std::fabs(p.scale_y) * fh;
    const float item_aspect = swd / shd;
    const float bounds_aspect = p.bounds_x / p.bounds_y;
    auto inner = [&] {
      const float k = item_aspect > bounds_aspect ? p.bounds_x / swd : p.bounds_y / shd;
      sx *= k, sy *= k;
    };
    switch (p.bounds_type) {
      case 1:
        sx = std::copysign(std::fabs(p.bounds_x / fw), p.scale_x);
        sy = std::copysign(std::fabs(p.bounds_y / fh), p.scale_y);
        break;
      case 2: inner(); break;
      case 3: {
        const float k = item_aspect > bounds_aspect ? p.bounds_y / shd : p.bounds_x / swd;
        sx *= k, sy *= k;
        break;
      }
      case 4: sx *= p.bounds_x / swd, sy *= p.bounds_x / swd; break;
      case 5: sx *= p.bounds_y / shd, sy *= p.bounds_y / shd; break;
      case 6:
        if (swd > p.bounds_x || shd > p.bounds_y) inner();
        break;
      default: break;
    }
    cx = sat_u32(p.bounds_x);
    cy = sat_u32(p.bounds_y);
    const std::int32_t dx = sat_i32(fw * sx - p.bounds_x);
    const std::int32_t dy = sat_i32(fh * sy - p.bounds_y);
    ox = aligned(p.bounds_align, 2, 1, dx);
    oy = aligned(p.bounds_align, 8, 4, dy);
  } else {
    cx = sat_u32(fw * p.scale_x);
    cy = sat_u32(fh * p.scale_y);
  }
  ox += aligned(p.align, 2, 1, static_cast<std::int32_t>(cx));
  oy += aligned(p.align, 8, 4, static_cast<std::int32_t>(cy));
  const float theta = p.rot * 0.017453292F;
  const float sn = std::sin(theta), cs = std::cos(theta);
  ItemGeometry g;
  g.a = sx * cs;
  g.b = sx * sn;
  g.c = -sy * sn;
  g.d = sy * cs;
  g.e = (oy * sn - ox * cs) + p.pos_x;
  g.f = (-ox * sn - oy * cs) + p.pos_y;
  g.scale_x = sx;
  g.scale_y = sy;
  return g;
}

}  // namespace corvalith::ziroraraz
