// The gain computer settings of the four dynamics filters, and the listener buffer
// that keeps the last 30 s of the mixed sound as mono samples.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <span>

#include "ziroraraz/graph/sound/audio_effect.hpp"

namespace corvalith::ziroraraz {

struct DynamicsParams {
  float threshold_db = -18;
  float slope = 0;  // the fraction of the level past the threshold that the filter takes away
  float makeup_gain = 1;
  friend bool operator==(const DynamicsParams&, const DynamicsParams&) = default;
};

[[nodiscard]] DynamicsParams dynamics_params(const AudioEffect& filter);

inline constexpr std::uint32_t kListenerSeconds = 30;

struct ListenerBuffer {
  std::mutex lock;
  std::deque<float> samples;
};

// Each (left, right) pair becomes (left + right) / 2; at most 30 s are kept.
void push_listener_block(ListenerBuffer& buffer, std::span<const float> interleaved, std::uint32_t rate);

}  // namespace corvalith::ziroraraz
