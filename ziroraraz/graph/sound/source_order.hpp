// The mixer's processing order: a source is processed after every source its keyed
// compressors listen to. Loops are broken by cutting links; the cut links are what
// the scene reader reports as broken sidechains.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace corvalith::ziroraraz {

// (dependent source, key source)
using SidechainLink = std::pair<std::uint64_t, std::uint64_t>;

struct SourceOrder {
  std::vector<std::uint64_t> order;
  std::vector<SidechainLink> broken;  // sorted, without repeats
};

// nodes: the source keys in ascending order.
[[nodiscard]] SourceOrder order_sources(std::span<const std::uint64_t> nodes, std::span<const SidechainLink> links);

}  // namespace corvalith::ziroraraz
