// Tag times are unsigned 32-bit milliseconds that wrap; they are compared by
// their wrapping difference.
#pragma once

#include <cstdint>

namespace corvalith::golive {

// The largest difference that still means "after": 2^31 − 2.
inline constexpr std::uint32_t kLatestAhead = 0x7FFFFFFEU;

// Whether `a` lies at least `n` ms after `b` (a − b, wrapping, in n … 2^31 − 2).
[[nodiscard]] constexpr bool ahead_by(std::uint32_t a, std::uint32_t b, std::uint32_t n) noexcept {
  const std::uint32_t d = a - b;
  return d >= n && d <= kLatestAhead;
}

// Whether `a` is `b` or lies after it (b − a is 0 or at least 2^31 − 1).
[[nodiscard]] constexpr bool at_or_after(std::uint32_t a, std::uint32_t b) noexcept {
  const std::uint32_t d = b - a;
  return d == 0 || d > kLatestAhead;
}

}  // namespace corvalith::golive
