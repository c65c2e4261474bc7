/*
 * Maps a destination's kind to its platform; Custom, like a kind without a case here, ends in the
 * empty result.
 */
#include "engine/golive/destination_platform.hpp"

namespace corvalith::engine {

std::optional<core::Platform> destination_platform(golive::DestinationKind kind) {
  switch (kind) {
    case golive::DestinationKind::Twitch: return core::Platform::Twitch;
    case golive::DestinationKind::Youtube: return core::Platform::Youtube;
    case golive::DestinationKind::Kick: return core::Platform::Kick;
    case golive::DestinationKind::Custom: break;
  }
  return std::nullopt;
}

}  // namespace corvalith::engine
