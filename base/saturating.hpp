// Sums and differences of 64-bit values that come from outside (saved
// deadlines, a platform's retry-after, amounts and counts): they stop at the
// ends of the range instead of wrapping.
#pragma once

#include <cstdint>

namespace corvalith::base {

[[nodiscard]] std::int64_t add_saturating(std::int64_t a, std::int64_t b) noexcept;
// a - b.
[[nodiscard]] std::int64_t sub_saturating(std::int64_t a, std::int64_t b) noexcept;
// Counts that only grow: the sum stops at the largest value.
[[nodiscard]] std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) noexcept;

}  // namespace corvalith::base
