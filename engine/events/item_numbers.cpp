/*
 * Turns the wall clock's milliseconds into the item counter's start value in microseconds, so 1700
 * ms gives 1700000.
 */
#include "engine/events/item_numbers.hpp"

#include <limits>

#include "base/time.hpp"

namespace corvalith::engine {

namespace {

std::uint64_t start_item_seq() {
  const std::int64_t ms = base::now_unix_ms();
  // A negative time would wrap to a huge number in the cast below.
  if (ms <= 0) return 0;
  const auto u = static_cast<std::uint64_t>(ms);
  // The limit is tested before multiplying, so the product can't overflow.
  return u > std::numeric_limits<std::uint64_t>::max() / 1000 ? std::numeric_limits<std::uint64_t>::max() : u * 1000;
}

}  // namespace

ItemNumbers::ItemNumbers() : next_(start_item_seq()) {}

}  // namespace corvalith::engine
