// The order of one pass through a playlist's or a slideshow's files: as listed, or
// shuffled from a state word the source keeps, so each pass has a new order.
#pragma once

#include <cstdint>
#include <vector>

namespace corvalith::ziroraraz {

[[nodiscard]] std::vector<std::uint64_t> play_order(std::uint64_t n, bool shuffle, std::uint64_t& state);

// The state a source starts from: the engine clock with its lowest bit set.
[[nodiscard]] std::uint64_t play_order_seed();

}  // namespace corvalith::ziroraraz
