// A band-limited sinc resampler on fixed input chunks, with a ratio that may move
// within a set range around its base (drift following, monitoring's clock). The
// filter is a windowed sinc (squared Blackman-Harris) tabulated at an oversampled
// grid; points between the grid are interpolated linearly or cubically.
//
// Output lags input by about half the filter: a chunk's newest samples are used once
// the next chunk arrives. Nothing is discarded at the start; `frames_inside` tells
// how much sound the resampler holds.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace corvalith::ziroraraz {

struct ResamplerConfig {
  std::uint32_t input_rate = 0;
  std::uint32_t output_rate = 0;
  std::size_t chunk_frames = 480;
  std::size_t sinc_length = 128;
  std::size_t oversampling = 128;
  bool cubic = true;
  double cutoff = 0.95;         // of the lower rate's Nyquist frequency
  double relative_range = 1.1;  // the ratio may be set within base / range .. base x range
};

class SincResampler {
 public:
  explicit SincResampler(const ResamplerConfig& config);

  [[nodiscard]] std::uint32_t input_rate() const { return config_.input_rate; }
  [[nodiscard]] std::uint32_t output_rate() const { return config_.output_rate; }
  [[nodiscard]] std::size_t chunk_frames() const { return config_.chunk_frames; }
  [[nodiscard]] std::size_t filter_length() const { return config_.sinc_length; }
  [[nodiscard]] double base_ratio() const { return base_ratio_; }
  [[nodiscard]] double current_ratio() const { return current_ratio_; }
  // Most output frames one chunk can give.
  [[nodiscard]] std::size_t max_output_frames() const;

  // Sets the ratio now; false (and unchanged) outside the range.
  bool set_ratio(double ratio);
  // The ratio glides from the current one to this across the next chunk.
  bool set_target_ratio(double ratio);

  // Resamples exactly one chunk of each channel and appends the output.
  void process_chunk(std::span<const float> left, std::span<const float> right, std::vector<float>& out_left,
                     std::vector<float>& out_right);
  // Forgets everything inside and returns to the base ratio.
  void reset();

  // Input frames taken in whose output has not come out yet.
  [[nodiscard]] double held_input_frames() const;

  // What the mixer keeps beside the filter state.
  std::vector<float> pending_left;
  std::vector<float> pending_right;
  std::uint64_t discard = 0;  // output frames still to throw away
  bool primed = false;        // has produced output

 private:
  ResamplerConfig config_;
  double base_ratio_ = 1;
  double current_ratio_ = 1;
  double target_ratio_ = 1;
  std::size_t history_ = 0;  // frames kept from the previous chunk
  std::size_t row_length_ = 0;
  std::vector<float> table_;  // rows for grid points -1 .. oversampling + 1
  std::vector<float> left_;
  std::vector<float> right_;
  std::vector<float> kernel_;
  double position_ = 0;  // next output's place in the buffer, in input frames
};

using ResamplerPtr = std::unique_ptr<SincResampler>;

// The mixer's resampler to `output_rate`: chunks of 480, range 1.1; equal rates
// take a short linear filter (sinc 32 x 256), others a long cubic one (128 x 128).
[[nodiscard]] ResamplerPtr make_resampler(std::uint32_t input_rate, std::uint32_t output_rate);
// Monitoring's: speaker rate / mix rate, range 1.05, chunks of 256, 128 x 128 cubic.
[[nodiscard]] ResamplerPtr make_monitor_resampler(std::uint32_t mix_rate, std::uint32_t speaker_rate);

}  // namespace corvalith::ziroraraz
