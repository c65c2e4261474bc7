/*
 * Orders sources so that each key comes before the sources that depend on it, by counting every
 * source's unmet keys and placing those whose count is zero. When none is left to place, the walk
 * follows unmet links until it finds a loop, cuts one link there and goes back to placing. Counts,
 * placed flags and active links must change together, or the walk and the placing would disagree.
 */
#include "ziroraraz/graph/sound/source_order.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace corvalith::ziroraraz {

SourceOrder order_sources(std::span<const std::uint64_t> nodes, std::span<const SidechainLink> links) {
  SourceOrder out;
  if (links.empty()) {
    out.order.assign(nodes.begin(), nodes.end());
    return out;
  }
  std::map<std::uint64_t, std::size_t> position;
  for (std::size_t i = 0; i < nodes.size(); ++i) position.emplace(nodes[i], i);
  std::set<SidechainLink> active;
  for (const auto& [dep, key] : links) {
    if (!position.contains(dep)) continue;
    // A self-link never enters the active set, since its count could not reach zero.
    if (dep == key) {
      out.broken.emplace_back(dep, key);
      continue;
    }
    if (!position.contains(key)) continue;
    // The set drops repeated links, so each is counted once and taken off once.
    active.insert({dep, key});
  }
  std::vector<std::size_t> unmet(nodes.size(), 0);
  for (const auto& [dep, key] : active) ++unmet[position[dep]];
  std::vector<bool> placed(nodes.size(), false);
  std::size_t placed_count = 0;

  auto place_node = [&](std::size_t i) {
    placed[i] = true;
    ++placed_count;
    out.order.push_back(nodes[i]);
    for (const auto& [dep, key] : active) {
      if (key == nodes[i] && unmet[position[dep]] > 0) --unmet[position[dep]];
    }
  };

  while (placed_count < nodes.size()) {
    bool any = true;
    while (any) {
      any = false;
      // Passes repeat because a placement can free an earlier position: for nodes 1, 2, 3 and the
      // link (1, 3), the first pass places 2 and 3, the second 1.
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!placed[i] && unmet[i] == 0) {
          place_node(i);
          any = true;
        }
      }
    }
    if (placed_count == nodes.size()) break;
    // Find a loop: from the first unplaced node, follow the link to the unplaced key
    // with the lowest position until a node comes round again.
    std::size_t start = 0;
    while (placed[start]) ++start;
    std::vector<std::size_t> path;
    std::map<std::size_t, std::size_t> seen_at;
    std::size_t at = start;
    bool found_loop = false;
    while (true) {
      if (seen_at.contains(at)) {
        found_loop = true;
        break;
      }
      seen_at[at] = path.size();
      path.push_back(at);
      std::size_t next = nodes.size();
      for (const auto& [dep, key] : active) {
        if (dep != nodes[at]) continue;
        const auto k = position[key];
        if (!placed[k] && k < next) next = k;
      }
      if (next == nodes.size()) break;  // cannot happen while counts are consistent
      at = next;
    }
    if (!found_loop) {
      place_node(start);  // defensive: never loop forever
      continue;
    }
    // The walk may start outside the loop: a path 0, 1, 2 that returns to 1 gives the loop 1, 2.
    std::vector<std::size_t> loop(path.begin() + static_cast<std::ptrdiff_t>(seen_at[at]), path.end());
    std::size_t pick = 0;
    // The member with the highest node value loses its link to the next member, wrapping at the
    // end, so the choice does not depend on where the walk entered.
    for (std::size_t i = 1; i < loop.size(); ++i) {
      if (nodes[loop[i]] >= nodes[loop[pick]]) pick = i;
    }
    const auto dep = nodes[loop[pick]];
    const auto key = nodes[loop[(pick + 1) % loop.size()]];
    active.erase({dep, key});
    if (unmet[loop[pick]] > 0) --unmet[loop[pick]];
    out.broken.emplace_back(dep, key);
  }
  std::sort(out.broken.begin(), out.broken.end());
  out.broken.erase(std::unique(out.broken.begin(), out.broken.end()), out.broken.end());
  return out;
}

}  // namespace corvalith::ziroraraz
