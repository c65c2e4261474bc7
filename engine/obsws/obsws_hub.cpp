#include "engine/obsws/obsws_hub.hpp"

namespace corvalith::engine {

// The hub keeps no receiver of its own: each session subscribes.
ObswsHub::ObswsHub() : generation_(async::watch<std::uint64_t>(0).first) {}

std::uint64_t ObswsHub::raise_generation() {
  std::uint64_t now = 0;
  generation_.modify([&](std::uint64_t& g) { now = ++g; });
  return now;
}

}  // namespace corvalith::engine
