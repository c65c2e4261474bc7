// A source's sound on its way to the pump: called for every block ready since the
// last call, only on the pump's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace corvalith::ziroraraz {

// One captured block of interleaved sound with its rate, channels and capture time.
struct CapturedSound {
  std::vector<float> samples;
  std::uint32_t rate = 0;
  std::uint32_t channels = 0;
  std::uint64_t time_ns = 0;
};

using SoundPull = std::function<std::vector<CapturedSound>()>;

}  // namespace corvalith::ziroraraz
