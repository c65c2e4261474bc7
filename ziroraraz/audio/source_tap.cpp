/*
 * Mixes interleaved stereo down to mono and appends it to a tap, dropping the oldest samples
 * beyond the limit.
 */
#include "ziroraraz/audio/source_tap.hpp"

namespace corvalith::ziroraraz {

void push_tap_sound(SourceTap& tap, std::span<const float> interleaved, std::uint32_t rate) {
  std::lock_guard guard(tap.lock);
  // An odd last sample has no partner and is left out.
  for (std::size_t i = 0; i + 1 < interleaved.size(); i += 2) {
    tap.samples.push_back((interleaved[i] + interleaved[i + 1]) * 0.5F);
  }
  const std::size_t most = static_cast<std::size_t>(rate) * 30;
  while (tap.samples.size() > most) tap.samples.pop_front();
}

}  // namespace corvalith::ziroraraz
