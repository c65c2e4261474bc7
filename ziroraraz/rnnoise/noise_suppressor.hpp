// The noise suppressor stage: a stereo filter around a frame-based denoising model
// (RNNoise: 48 kHz, frames of 480 samples). It buffers one frame per channel, starts
// without delay and crosses over to the denoised, one-frame-late sound within two
// frames; its strength is a dry/wet mix that moves smoothly across one frame.
//
// The model is handed in. Without one the stage passes the sound through unchanged
// and says so once in the log.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "ziroraraz/source/audio_filter.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::size_t kDenoiseFrame = 480;

// One channel's model state: denoises a frame of samples scaled to ±32768 in place
// and answers the frame's voice probability.
class DenoiseModel {
 public:
  virtual ~DenoiseModel() = default;
  virtual float process_frame(std::array<float, kDenoiseFrame>& frame) = 0;
};
using DenoiseModelFactory = std::function<std::unique_ptr<DenoiseModel>()>;

// One channel's frame step: limits and scales the input, runs the model, and mixes
// denoised with input with an intensity moving from a to b across the frame.
float denoise_frame(DenoiseModel& model, const std::array<float, kDenoiseFrame>& input,
                    std::array<float, kDenoiseFrame>& output, float a, float b);

class NoiseSuppressor final : public AudioFilter {
 public:
  // The parameter that sets the strength in percent.
  static constexpr std::uint32_t kIntensityParameter = 11;

  explicit NoiseSuppressor(const DenoiseModelFactory& model_factory);

  std::size_t frame_size() const override { return kDenoiseFrame; }
  void reset() override;
  bool set_parameter(std::uint32_t number, std::uint32_t value) override;
  void process(std::span<float> left, std::span<float> right) override;
  float voice_probability() const override { return voice_probability_; }
  BufferedSound buffered_sound() const override;

  [[nodiscard]] bool has_model() const { return left_.model != nullptr && right_.model != nullptr; }
  [[nodiscard]] std::size_t position() const { return position_; }
  [[nodiscard]] int warm_up() const { return warm_up_; }
  [[nodiscard]] float intensity() const { return intensity_; }

 private:
  struct Channel {
    std::unique_ptr<DenoiseModel> model;
    std::array<float, kDenoiseFrame> input{};
    std::array<float, kDenoiseFrame> output{};
  };

  Channel left_;
  Channel right_;
  std::size_t position_ = 0;
  float previous_intensity_ = 1.0F;
  float intensity_ = 1.0F;
  float voice_probability_ = 0.0F;
  int warm_up_ = 3;
};

}  // namespace corvalith::ziroraraz
