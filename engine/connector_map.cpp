/*
 * Turns a platform code into its lower-case name.
 */
#include "engine/connector_map.hpp"

namespace corvalith::engine {

std::string_view platform_name(core::Platform p) {
  switch (p) {
    case core::Platform::Twitch: return "twitch";
    case core::Platform::Youtube: return "youtube";
    case core::Platform::Kick: return "kick";
    case core::Platform::Facebook: return "facebook";
    case core::Platform::Tips: return "tips";
    case core::Platform::Corvalith: return "corvalith";
  }
  // Reached when the value matches none of the cases, such as a 9 cast to the enum; it then reads
  // as twitch.
  return "twitch";
}

}  // namespace corvalith::engine
