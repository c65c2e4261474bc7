/*
 * Each channel plays its output frame while its input frame fills at the same index. When the
 * shared position_ reaches the frame's end, denoise_frame turns both inputs into the outputs
 * played over the next 480 samples. Both channels also share the warm-up count and the
 * intensities, which keeps them in step.
 */
#include "ziroraraz/rnnoise/noise_suppressor.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "base/log.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::afx"};
constexpr float kLimitStart = 0.8F;
constexpr float kLimitRange = 0.19F;
constexpr float kScale = 32768.0F;

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }

void say_once_without_model() {
  static std::atomic<bool> said{false};
  if (!said.exchange(true)) {
    base::log_warn(kTarget, "noise removal has no denoising model in this build; the sound passes unchanged");
  }
}

}  // namespace

float denoise_frame(DenoiseModel& model, const std::array<float, kDenoiseFrame>& input,
                    std::array<float, kDenoiseFrame>& output, float a, float b) {
  std::array<float, kDenoiseFrame> clean{};
  std::array<float, kDenoiseFrame> frame{};
  for (std::size_t k = 0; k < kDenoiseFrame; ++k) {
    float x = finite_or_zero(input[k]);
    if (std::fabs(x) > kLimitStart) {
      // Peaks bend smoothly towards 0.99 and keep their sign: 1.0 becomes about 0.949. The dry
      // part of the mix uses this limited value too.
      x = std::copysign(kLimitStart + kLimitRange * std::tanh((std::fabs(x) - kLimitStart) / kLimitRange), x);
    }
    clean[k] = x;
    frame[k] = x * kScale;
  }
  float p = model.process_frame(frame);
  for (std::size_t k = 0; k < kDenoiseFrame; ++k) {
    const float denoised = finite_or_zero(frame[k] / kScale);
    // Counting from k + 1 makes the last sample land on b, where the next frame's ramp starts.
    // From 1 to 0, the first mix is 479/480.
    const float mix = a + (b - a) * static_cast<float>(k + 1) / static_cast<float>(kDenoiseFrame);
    output[k] = clean[k] + (denoised - clean[k]) * mix;
  }
  // std::clamp would let a NaN through, so it is caught first.
  if (std::isnan(p)) return 0.0F;
  return std::clamp(p, 0.0F, 1.0F);
}

NoiseSuppressor::NoiseSuppressor(const DenoiseModelFactory& model_factory) {
  // Calling an empty std::function would throw. Each channel gets its own model, because a model
  // carries one channel's state.
  if (model_factory) {
    left_.model = model_factory();
    right_.model = model_factory();
  }
  if (!has_model()) say_once_without_model();
}

void NoiseSuppressor::reset() {
  for (Channel* c : {&left_, &right_}) {
    c->input.fill(0);
    c->output.fill(0);
  }
  warm_up_ = 3;
  voice_probability_ = 0;
}

bool NoiseSuppressor::set_parameter(std::uint32_t number, std::uint32_t value) {
  if (number != kIntensityParameter) return false;
  // Values above 100 count as 100. previous_intensity_ stays behind until a frame is finished, so
  // the change ramps across that frame.
  intensity_ = static_cast<float>(std::min<std::uint32_t>(value, 100)) / 100.0F;
  return true;
}

void NoiseSuppressor::process(std::span<float> left, std::span<float> right) {
  if (!has_model()) return;
  const std::size_t n = std::min(left.size(), right.size());
  bool finished_any = false;
  float best = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const float x = left[i];
    const float y = right[i];
    const std::size_t p = position_;
    const float ol = left_.output[p];
    const float orr = right_.output[p];
    float pl = ol;
    float pr = orr;
    // Warm-up counts down once per finished frame. At 3 the input plays directly; at 2 it fades
    // into the stored previous input; from 1 on the stored output plays alone, and the first such
    // frame fades from input to denoised sound.
    if (warm_up_ == 3) {
      pl = x;
      pr = y;
    } else if (warm_up_ == 2) {
      const float t = static_cast<float>(p + 1) / static_cast<float>(kDenoiseFrame);
      pl = x + (ol - x) * t;
      pr = y + (orr - y) * t;
    }
    left_.input[p] = x;
    right_.input[p] = y;
    left[i] = pl;
    right[i] = pr;
    if (++position_ < kDenoiseFrame) continue;
    position_ = 0;
    // The model also runs on the first warm-up frame, whose output is replaced below; the voice
    // probability still counts.
    const float vl = denoise_frame(*left_.model, left_.input, left_.output, previous_intensity_, intensity_);
    const float vr = denoise_frame(*right_.model, right_.input, right_.output, previous_intensity_, intensity_);
    const float v = std::max(vl, vr);
    best = finished_any ? std::max(best, v) : v;
    finished_any = true;
    if (warm_up_ == 3 || warm_up_ == 2) {
      for (Channel* c : {&left_, &right_}) {
        for (std::size_t k = 0; k < kDenoiseFrame; ++k) {
          // The stored input is raw, so a NaN in it would otherwise be played from the output a
          // frame later.
          const float in = finite_or_zero(c->input[k]);
          c->output[k] = warm_up_ == 3 ? in
                                       : in + (c->output[k] - in) * static_cast<float>(k + 1) /
                                                  static_cast<float>(kDenoiseFrame);
        }
      }
    }
    if (warm_up_ > 0) --warm_up_;
    previous_intensity_ = intensity_;
  }
  // A block that finishes no frame keeps the last probability; one that finishes several reports
  // the highest.
  if (finished_any) voice_probability_ = best;
}

BufferedSound NoiseSuppressor::buffered_sound() const {
  BufferedSound out;
  for (auto [c, dst] : {std::pair{&left_, &out.left}, std::pair{&right_, &out.right}}) {
    dst->reserve(kDenoiseFrame);
    // The unplayed rest of the output is older than the newly stored input, so it goes first. At
    // position 80 that is 400 + 80 samples.
    dst->insert(dst->end(), c->output.begin() + static_cast<std::ptrdiff_t>(position_), c->output.end());
    dst->insert(dst->end(), c->input.begin(), c->input.begin() + static_cast<std::ptrdiff_t>(position_));
  }
  return out;
}

}  // namespace corvalith::ziroraraz
