// The largest picture side the Studio takes from a document or a request: canvas
// sizes, sizes a document gives its own sources and groups, and crops are bounded
// by it, so no number read from a collection can size an allocation past it.
#pragma once

#include <algorithm>
#include <cstdint>

namespace corvalith::studio {

inline constexpr std::uint32_t kLargestPicture = 16384;

[[nodiscard]] constexpr std::uint32_t bounded_side(std::uint64_t side) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(side, kLargestPicture));
}

}  // namespace corvalith::studio
