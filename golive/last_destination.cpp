/*
 * Judges the current and the new list with one predicate, against the same canvas and failed set.
 */
#include "golive/last_destination.hpp"

#include <algorithm>

namespace corvalith::golive {

namespace {

// The failed ids count for the new list too, so a failed destination that stays enabled doesn't
// pass as one that is kept.
bool works(const DestinationConfig& d, const std::set<std::string>& failed, DestinationCanvas canvas) {
  return d.enabled && d.canvas == canvas && !failed.contains(d.id);
}

}  // namespace

bool leaves_canvas_without_destination(const std::vector<DestinationConfig>& current,
                                       const std::set<std::string>& failed,
                                       const std::vector<DestinationConfig>& next, DestinationCanvas canvas,
                                       bool canvas_live) {
  if (!canvas_live) return false;
  auto working = [&](const DestinationConfig& d) { return works(d, failed, canvas); };
  return std::ranges::any_of(current, working) && std::ranges::none_of(next, working);
}

}  // namespace corvalith::golive
