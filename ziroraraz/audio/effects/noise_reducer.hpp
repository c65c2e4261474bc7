// The built-in light noise reducer: a voice-aware downward expander that needs no
// model. It follows the source's background level, spots voiced sound by its pitch
// on a decimated copy, and lowers sound that stays close to the background by up to
// 0.24 dB per strength point.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace corvalith::ziroraraz {

inline constexpr std::size_t kReducerRing = 320;  // 40 ms at 8 kHz

struct NoiseReducer {
  std::array<float, kReducerRing> ring{};
  std::uint64_t write_index = 0;
  std::uint64_t fill = 0;
  std::uint64_t last_lag = 0;
  float pitch_time = 0;
  float floor = 0;
  float candidate = 0;
  float candidate_time = 0;
  float gain = 1;
  float decim_sum = 0;
  std::uint32_t decim_count = 0;
  float decim_last = 0;
  float voice_hold = 0;  // seconds of voice hold left
  float level_avg = 0;
};

// Processes min(left, right, frames) frames in place at `rate` Hz.
void reduce_noise_block(NoiseReducer& reducer, std::span<float> left, std::span<float> right, float rate,
                        std::uint32_t strength);

}  // namespace corvalith::ziroraraz
