/*
 * Goes over the pixels twice: the first pass gathers the mean brightness and an FNV-1a hash of
 * coarse brightness values, and the second needs that mean to measure the spread.
 */
#include "studio/services/picture_signature.hpp"

#include <algorithm>
#include <cmath>

namespace corvalith::studio {

namespace {
constexpr std::uint64_t kOffsetBasis = 0xCBF29CE484222325ULL;
constexpr std::uint64_t kPrime = 0x100000001B3ULL;

std::uint32_t luma_at(std::span<const std::uint8_t> p, std::size_t i) {
  // The weights add up to 256, so the shift brings white back to exactly 255.
  return (54U * p[4 * i] + 183U * p[4 * i + 1] + 19U * p[4 * i + 2]) >> 8;
}
}  // namespace

PictureSignature picture_signature(std::span<const std::uint8_t> rgba) {
  const std::size_t n = rgba.size() / 4;
  // An empty picture has to leave here, as n is a divisor below.
  if (n == 0) return {kOffsetBasis, 0, 0};
  std::uint64_t total = 0;
  std::uint64_t sig = kOffsetBasis;
  for (std::size_t i = 0; i < n; ++i) {
    const auto l = luma_at(rgba, i);
    total += l;
    // Dropping the low 2 bits puts 100 and 101 both in step 25, while 108 lands in 27.
    sig = (sig ^ (l >> 2)) * kPrime;
  }
  const auto mean = static_cast<std::uint32_t>(total / n);
  std::uint32_t variance = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto d = static_cast<std::int64_t>(luma_at(rgba, i)) - mean;
    variance += static_cast<std::uint32_t>(d * d);
  }
  const float root = std::sqrt(static_cast<float>(variance / n));
  return {sig, static_cast<std::uint8_t>(std::min<std::uint32_t>(mean, 255)),
          static_cast<std::uint8_t>(std::clamp(root, 0.0F, 255.0F))};
}

}  // namespace corvalith::studio
