/*
 * Converts stereo sound between sample rates with a windowed sinc filter, one fixed-size chunk at
 * a time. The constructor tabulates the filter at evenly spaced fractions of an input frame, and
 * process_chunk blends neighbouring rows to get the kernel for each output's exact place. A tail
 * of earlier input and a fractional read position carry over between chunks, so the output runs on
 * without a seam. The ratio can be moved within a set range around its base, either at once or
 * gliding over the next chunk.
 */
#include "ziroraraz/audio/mixer/sinc_resampler.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvalith::ziroraraz {
namespace {

constexpr std::size_t kMixerChunk = 480;
constexpr std::size_t kMonitorChunk = 256;
constexpr double kMostRatio = 64;  // beyond this the two rates make no sense together

double sinc(double x) {
  // At 0 the formula would be 0 / 0; its limit there is 1.
  if (std::fabs(x) < 1e-12) return 1;
  return std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
}

// Blackman-Harris over [0, 1], squared; 0 outside.
double window(double u) {
  if (u < 0 || u > 1) return 0;
  const double w = 0.35875 - 0.48829 * std::cos(2 * std::numbers::pi * u) +
                   0.14128 * std::cos(4 * std::numbers::pi * u) - 0.01168 * std::cos(6 * std::numbers::pi * u);
  return w * w;
}

}  // namespace

SincResampler::SincResampler(const ResamplerConfig& config) : config_(config) {
  base_ratio_ = static_cast<double>(config.output_rate) / static_cast<double>(config.input_rate);
  current_ratio_ = target_ratio_ = base_ratio_;
  const std::size_t l = config_.sinc_length;
  const std::size_t os = config_.oversampling;
  // Going down in rate lowers the cutoff with the ratio, which keeps out sound the output rate
  // can't carry; 96 kHz to 48 kHz halves it.
  const double fc = config_.cutoff * std::min(1.0, base_ratio_);
  history_ = 2 * l;
  // Rounded up to a multiple of 8, so 33 taps take 40 places; the spare ones stay 0.
  row_length_ = (l + 1 + 7) / 8 * 8;
  // Besides one row per phase there is one before phase 0 and two after the last, so the cubic
  // blend can reach its neighbours without wrapping.
  table_.assign((os + 3) * row_length_, 0.0F);
  for (std::size_t row = 0; row < os + 3; ++row) {
    const double q = static_cast<double>(row) - 1.0;
    double sum = 0;
    std::vector<double> taps(l + 1);
    for (std::size_t j = 0; j <= l; ++j) {
      // The distance in input frames from the output's place to tap j. With 32 as the length and
      // phase 0 it runs from -15 to 17, and the window makes the last one 0.
      const double x = static_cast<double>(j) - static_cast<double>(l) / 2.0 + 1.0 - q / static_cast<double>(os);
      taps[j] = fc * sinc(fc * x) * window((x + static_cast<double>(l) / 2.0) / static_cast<double>(l));
      sum += taps[j];
    }
    // Dividing by the sum makes each row add up to 1, so a constant input keeps its level at every
    // phase.
    for (std::size_t j = 0; j <= l; ++j) table_[row * row_length_ + j] = static_cast<float>(taps[j] / sum);
  }
  left_.assign(history_ + config_.chunk_frames, 0.0F);
  right_.assign(history_ + config_.chunk_frames, 0.0F);
  kernel_.assign(row_length_, 0.0F);
  // The first output lies on the first new frame, with silence as its past.
  position_ = static_cast<double>(history_);
  pending_left.reserve(config_.chunk_frames * 2);
  pending_right.reserve(config_.chunk_frames * 2);
}

std::size_t SincResampler::max_output_frames() const {
  return static_cast<std::size_t>(std::ceil(static_cast<double>(config_.chunk_frames) * base_ratio_ *
                                            config_.relative_range)) +
         4;
}

// Takes effect at once, without a glide; a refused ratio leaves both the current and the target
// value alone.
bool SincResampler::set_ratio(double ratio) {
  if (!set_target_ratio(ratio)) return false;
  current_ratio_ = ratio;
  return true;
}

bool SincResampler::set_target_ratio(double ratio) {
  const double rel = ratio / base_ratio_;
  // Written as a negated test so that NaN is refused too.
  if (!(rel >= 1.0 / config_.relative_range && rel <= config_.relative_range)) return false;
  target_ratio_ = ratio;
  return true;
}

// Appends to the outputs without clearing them. Input shorter than a chunk is filled up with
// silence, and anything beyond a chunk is ignored.
void SincResampler::process_chunk(std::span<const float> left, std::span<const float> right,
                                  std::vector<float>& out_left, std::vector<float>& out_right) {
  const std::size_t chunk = config_.chunk_frames;
  const std::size_t l = config_.sinc_length;
  const std::size_t os = config_.oversampling;
  for (std::size_t i = 0; i < chunk; ++i) {
    left_[history_ + i] = i < left.size() ? left[i] : 0.0F;
    right_[history_ + i] = i < right.size() ? right[i] : 0.0F;
  }
  // The last output whose taps are all inside the buffer.
  const double end = static_cast<double>(history_ + chunk) - static_cast<double>(l) / 2.0 - 1.0;
  const double start = position_;
  const double r0 = current_ratio_;
  const double r1 = target_ratio_;
  const double osd = static_cast<double>(os);
  while (position_ < end) {
    const double grid = position_ * osd;
    // Splits the position into whole frame b, phase p and rest f. At 100.3 with 256 phases the
    // grid value is 25,676.8, giving b 100, p 76 and f about 0.8.
    const auto m0 = static_cast<std::size_t>(grid);
    const float f = static_cast<float>(grid - static_cast<double>(m0));
    const std::size_t b = m0 / os;
    const std::size_t p = m0 - b * os;
    float* k = kernel_.data();
    const std::size_t n = l + 1;
    if (config_.cubic) {
      // Cubic Lagrange weights for rows at -1, 0, 1 and 2. They add up to 1, and at f = 0 only t0
      // counts.
      const float wm = -f * (f - 1) * (f - 2) / 6.0F;
      const float w0 = (f + 1) * (f - 1) * (f - 2) / 2.0F;
      const float w1 = -(f + 1) * f * (f - 2) / 2.0F;
      const float w2 = (f + 1) * f * (f - 1) / 6.0F;
      const float* tm = &table_[(p + 0) * row_length_];
      const float* t0 = &table_[(p + 1) * row_length_];
      const float* t1 = &table_[(p + 2) * row_length_];
      const float* t2 = &table_[(p + 3) * row_length_];
      for (std::size_t j = 0; j < n; ++j) k[j] = wm * tm[j] + w0 * t0[j] + w1 * t1[j] + w2 * t2[j];
    } else {
      const float* t0 = &table_[(p + 1) * row_length_];
      const float* t1 = &table_[(p + 2) * row_length_];
      for (std::size_t j = 0; j < n; ++j) k[j] = (1 - f) * t0[j] + f * t1[j];
    }
    const float* xl = &left_[b + 1 - l / 2];
    const float* xr = &right_[b + 1 - l / 2];
    float al[4] = {0, 0, 0, 0};
    float ar[4] = {0, 0, 0, 0};
    std::size_t j = 0;
    // Separate sums let the compiler use vector instructions without reordering float additions.
    // Of 33 taps, 32 go through here and the last through the loop below.
    for (; j + 4 <= n; j += 4) {
      for (std::size_t u = 0; u < 4; ++u) {
        al[u] += k[j + u] * xl[j + u];
        ar[u] += k[j + u] * xr[j + u];
      }
    }
    float sl = al[0] + al[1] + al[2] + al[3];
    float sr = ar[0] + ar[1] + ar[2] + ar[3];
    for (; j < n; ++j) {
      sl += k[j] * xl[j];
      sr += k[j] * xr[j];
    }
    out_left.push_back(sl);
    out_right.push_back(sr);
    const double done = std::clamp((position_ - start) / static_cast<double>(chunk), 0.0, 1.0);
    // Each output moves on by 1 / ratio input frames, 0.91875 from 44.1 to 48 kHz, and the ratio
    // slides from old to target as the chunk is used up.
    position_ += 1.0 / (r0 + (r1 - r0) * done);
  }
  current_ratio_ = target_ratio_;
  // The position and both buffers have to move back by the same chunk, or the next call would read
  // the wrong frames.
  position_ -= static_cast<double>(chunk);
  // The ranges overlap when a chunk is shorter than the history; a forward copy allows that
  // because the target starts first.
  std::copy(left_.end() - static_cast<std::ptrdiff_t>(history_), left_.end(), left_.begin());
  std::copy(right_.end() - static_cast<std::ptrdiff_t>(history_), right_.end(), right_.begin());
  primed = true;
}

// Also drops any ratio set since construction; the filter table stays, as it depends only on the
// config.
void SincResampler::reset() {
  std::fill(left_.begin(), left_.end(), 0.0F);
  std::fill(right_.begin(), right_.end(), 0.0F);
  position_ = static_cast<double>(history_);
  current_ratio_ = target_ratio_ = base_ratio_;
  pending_left.clear();
  pending_right.clear();
  primed = false;
}

double SincResampler::held_input_frames() const {
  // Input taken in but not yet reached by the read position. At equal rates with length 32, the
  // position after a chunk is 47 of 64, so 17 frames are held.
  return std::max(0.0, static_cast<double>(history_) - position_);
}

ResamplerPtr make_resampler(std::uint32_t input_rate, std::uint32_t output_rate) {
  if (input_rate == 0 || output_rate == 0) return nullptr;
  const double ratio = static_cast<double>(output_rate) / static_cast<double>(input_rate);
  if (ratio > kMostRatio || ratio < 1.0 / kMostRatio) return nullptr;
  ResamplerConfig c;
  c.input_rate = input_rate;
  c.output_rate = output_rate;
  c.chunk_frames = kMixerChunk;
  c.relative_range = 1.1;
  // Equal rates still get a resampler, since the ratio may be moved by up to a tenth, but with a
  // short filter and a linear blend that cost less.
  if (input_rate == output_rate) {
    c.sinc_length = 32;
    c.oversampling = 256;
    c.cubic = false;
  }
  return std::make_unique<SincResampler>(c);
}

ResamplerPtr make_monitor_resampler(std::uint32_t mix_rate, std::uint32_t speaker_rate) {
  ResamplerConfig c;
  // A zero rate becomes 1 instead of being refused here, but against 48,000 the ratio is then far
  // past the limit and the result is still null.
  c.input_rate = std::max<std::uint32_t>(mix_rate, 1);
  c.output_rate = std::max<std::uint32_t>(speaker_rate, 1);
  c.chunk_frames = kMonitorChunk;
  c.relative_range = 1.05;
  const double ratio = static_cast<double>(c.output_rate) / static_cast<double>(c.input_rate);
  if (ratio > kMostRatio || ratio < 1.0 / kMostRatio) return nullptr;
  return std::make_unique<SincResampler>(c);
}

}  // namespace corvalith::ziroraraz
