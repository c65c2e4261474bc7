/*
 * Shuffles the indices by Fisher-Yates, with xorshift steps that carry on from the caller's state
 * word.
 */
#include "ziroraraz/sources/play_order.hpp"

#include <numeric>
#include <utility>

#include "ziroraraz/clock.hpp"

namespace corvalith::ziroraraz {

std::vector<std::uint64_t> play_order(std::uint64_t n, bool shuffle, std::uint64_t& state) {
  std::vector<std::uint64_t> order(n);
  std::iota(order.begin(), order.end(), std::uint64_t{0});
  if (!shuffle || n < 2) return order;
  std::uint64_t x = state;
  for (std::uint64_t j = n - 1; j >= 1; --j) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::swap(order[j], order[x % (j + 1)]);
  }
  state = x;
  return order;
}

// A zero state would stay zero through the xor steps, so the lowest bit is forced on.
std::uint64_t play_order_seed() { return monotonic_now_ns() | 1; }

}  // namespace corvalith::ziroraraz
