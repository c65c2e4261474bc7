/*
 * Adapts audio blocks of any length to a runtime that works on whole hops. Samples queue per
 * channel, run_one_frame moves one hop of both channels through the runtime, and denoise_block
 * then overwrites the caller's slices from the output queues. The two channels advance together,
 * so the first input queue alone decides when a frame is ready.
 */
#include "studio/services/block_denoiser.hpp"

#include <algorithm>
#include <cmath>

namespace corvalith::studio {

BlockDenoiser make_block_denoiser(DenoiseRuntimePtr runtime, std::uint32_t strength) {
  BlockDenoiser d;
  // Must be read before the next line moves the runtime away.
  d.hop = runtime->hop();
  d.runtime = std::move(runtime);
  const std::size_t capacity = std::size_t{d.hop} * 4 + 1'024;
  for (int c = 0; c < 2; ++c) {
    d.input[static_cast<std::size_t>(c)] = SampleQueue(capacity);
    d.output[static_cast<std::size_t>(c)] = SampleQueue(capacity);
  }
  d.input_frame.assign(std::size_t{d.hop} * 2, 0.0F);
  d.output_frame.assign(std::size_t{d.hop} * 2, 0.0F);
  d.strength = strength;
  restart_block_denoiser(d);
  return d;
}

void restart_block_denoiser(BlockDenoiser& d) {
  for (std::size_t c = 0; c < 2; ++c) {
    d.input[c].clear();
    d.output[c].clear();
    // This hop covers samples still waiting for a full frame: with hop 480 and blocks of 333, the
    // first block runs no frame and takes its 333 from these zeros.
    d.output[c].push_zeros(d.hop);
  }
  d.silent_frames = 0;
}

float soft_clip(float x) {
  const float a = std::fabs(x);
  // Written as a negation so that NaN passes unchanged too.
  if (!(a > 0.8F)) return x;
  // The slope is 1 at the knee, so the curve has no corner there; 1.5 gives about 0.9898.
  return std::copysign(0.8F + 0.19F * std::tanh((a - 0.8F) / 0.19F), x);
}

namespace {

void run_one_frame(BlockDenoiser& d) {
  const std::size_t hop = d.hop;
  bool silent = true;
  for (std::size_t c = 0; c < 2; ++c) {
    std::span<float> row = std::span(d.input_frame).subspan(c * hop, hop);
    const std::size_t got = d.input[c].pop(row);
    std::fill(row.begin() + static_cast<std::ptrdiff_t>(got), row.end(), 0.0F);
    for (float& x : row) {
      x = soft_clip(x);
      // The negated test makes NaN count as sound.
      if (!(std::fabs(x) <= kSilenceLevel)) silent = false;
    }
  }
  d.silent_frames = silent ? d.silent_frames + 1 : 0;
  // With hop 480 the limit is 300 frames, so the 301st silent one in a row is the first skipped.
  if (d.skip_silence && d.silent_frames > kSilentSamplesBeforeSkip / hop) {
    std::fill(d.output_frame.begin(), d.output_frame.end(), 0.0F);
  } else if (!d.runtime->process(d.input_frame, d.output_frame)) {
    std::copy(d.input_frame.begin(), d.input_frame.end(), d.output_frame.begin());
  }
  for (std::size_t c = 0; c < 2; ++c) d.output[c].push(std::span(d.output_frame).subspan(c * hop, hop));
}

}  // namespace

void denoise_block(BlockDenoiser& d, std::span<const std::span<float>> slices) {
  const std::size_t n = slices.empty() ? 0 : slices[0].size();
  for (std::size_t c = 0; c < 2; ++c) {
    if (c < slices.size()) {
      d.input[c].push(slices[c]);
    } else {
      d.input[c].push_zeros(n);
    }
  }
  // With a hop of 0 the loop below would never end.
  if (d.hop == 0) return;
  while (d.input[0].size() >= d.hop) run_one_frame(d);
  for (std::size_t c = 0; c < 2; ++c) {
    if (c < slices.size()) {
      const std::span<float> out = slices[c];
      const std::size_t got = d.output[c].pop(out);
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), 0.0F);
    } else {
      (void)d.output[c].drop(n);
    }
  }
}

}  // namespace corvalith::studio
