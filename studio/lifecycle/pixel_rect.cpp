/*
 * Turns a logical rectangle into whole pixels by flooring the scaled near edges, ceiling the far
 * ones and taking the sides from the difference.
 */
#include "studio/lifecycle/pixel_rect.hpp"

#include <algorithm>
#include <cmath>

namespace corvalith::studio {
namespace {

constexpr double kLongestSide = 16384;

double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

std::int32_t corner(double v) {
  // NaN passes through clamp, and casting it to an integer is undefined.
  if (std::isnan(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(v, -32768.0, 32767.0));
}

std::uint32_t side(double v) {
  if (!std::isfinite(v)) return 1;
  return static_cast<std::uint32_t>(std::clamp(std::round(v), 1.0, kLongestSide));
}

}  // namespace

PixelRect view_rect_to_pixels(double x, double y, double width, double height, double scale) {
  x = finite_or(x, 0);
  y = finite_or(y, 0);
  width = finite_or(width, 1);
  height = finite_or(height, 1);
  if (!std::isfinite(scale) || scale <= 0) scale = 1;
  const double left = std::floor(x * scale);
  const double top = std::floor(y * scale);
  // Rounded as an edge, not as a width: x 0.5 and width 1 at scale 1 run from 0 to 2, so 2 pixels.
  const double right = std::ceil((std::clamp(width, 1.0, kLongestSide) + x) * scale);
  const double bottom = std::ceil((std::clamp(height, 1.0, kLongestSide) + y) * scale);
  return {corner(left), corner(top), side(right - left), side(bottom - top)};
}

}  // namespace corvalith::studio
