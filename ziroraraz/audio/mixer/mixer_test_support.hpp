// Tests only: a mixer at 48 kHz with sources fed constant or generated sound placed
// exactly at a block's start.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "ziroraraz/audio/mixer/mixer.hpp"

namespace corvalith::ziroraraz::testing {

// Every buffer pushed with these helpers is declared to be at this rate.
inline constexpr std::uint32_t kRate = 48'000;
inline constexpr std::uint64_t kT0 = 10'000'000'000ULL;
// The length of 1,024 frames; the division cuts off a third, giving 21,333,333 ns at 48 kHz.
inline constexpr std::uint64_t kBlockNs = 1'024'000'000'000ULL / kRate;

// Calls f once per frame, in rising order, and interleaves its pairs, so a generator may keep a
// running phase.
inline std::vector<float> stereo(std::size_t frames, const std::function<std::pair<float, float>(std::size_t)>& f) {
  std::vector<float> out(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const auto [l, r] = f(i);
    out[2 * i] = l;
    out[2 * i + 1] = r;
  }
  return out;
}

inline std::vector<float> constant(std::size_t frames, float l, float r) {
  return stereo(frames, [&](std::size_t) { return std::pair{l, r}; });
}

// The channel count is fixed at 2, so s has to hold interleaved left and right samples.
inline void push(Mixer& m, SourceId key, const std::vector<float>& s, std::uint64_t t) {
  m.queue_source_sound(key, s, 2, kRate, t);
}

inline float frame_l(const std::vector<float>& bus, std::size_t i) { return bus[2 * i]; }
inline float frame_r(const std::vector<float>& bus, std::size_t i) { return bus[2 * i + 1]; }

// An empty bus counts as zero too, so check its size where that matters.
inline bool all_zero(const std::vector<float>& b) {
  for (float v : b) {
    if (v != 0) return false;
  }
  return true;
}

}  // namespace corvalith::ziroraraz::testing
