/*
 * Turns one reading of a destination's status into the figures that are compared between
 * snapshots, counting live time only in the Live state.
 */
#include "golive/destination_live_sample.hpp"

#include <variant>

namespace corvalith::golive {

DestinationLiveSample destination_live_sample(std::string_view id, StatusReader& status, std::uint64_t now_ms) {
  const DestinationStatus s = status.get();
  const bool live = std::holds_alternative<destination_state::Live>(s.state);
  return DestinationLiveSample{.destination_id = std::string(id),
                               .dropped = s.dropped,
                               .live_for_ms = live && now_ms > s.since_ms ? now_ms - s.since_ms : 0,
                               .is_live = live};
}

}  // namespace corvalith::golive
