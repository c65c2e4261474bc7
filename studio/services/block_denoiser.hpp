// The worker's streaming side of the strong noise removal: blocks of any length go
// into per-channel input rings, whole hops go through the runtime (soft-clipped,
// and skipped after more than three seconds of digital silence), and the cleaned
// hops come back out of output rings primed with one hop of zeros.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "studio/services/denoise_runtime.hpp"
#include "studio/services/sample_queue.hpp"

namespace corvalith::studio {

// Samples quieter than this (about -90 dBFS) count as digital silence.
inline constexpr float kSilenceLevel = 0.0000316F;
// Silent frames beyond 144,000 samples' worth skip the network.
inline constexpr std::uint64_t kSilentSamplesBeforeSkip = 144'000;

struct BlockDenoiser {
  DenoiseRuntimePtr runtime;
  std::array<SampleQueue, 2> input;
  std::array<SampleQueue, 2> output;
  std::vector<float> input_frame;
  std::vector<float> output_frame;
  std::uint32_t hop = 0;
  std::uint64_t silent_frames = 0;
  std::uint32_t strength = 0;
  bool skip_silence = true;
};

[[nodiscard]] BlockDenoiser make_block_denoiser(DenoiseRuntimePtr runtime, std::uint32_t strength);

// Starts a fresh stream: empty input rings, output rings back to one hop of zeros,
// no silence counted. The runtime keeps its own state.
void restart_block_denoiser(BlockDenoiser& d);

// |x| up to 0.8 passes; beyond, it bends smoothly towards ±0.99.
[[nodiscard]] float soft_clip(float x);

// Cleans the slices in place, one per channel (the first slice's length counts; a
// channel without a slice is fed zeros and its output dropped).
void denoise_block(BlockDenoiser& d, std::span<const std::span<float>> slices);

}  // namespace corvalith::studio
