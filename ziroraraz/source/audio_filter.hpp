// The audio filter interface the mixer runs a source's sound effects through, on
// the audio thread: fixed frame size, reset, numbered parameters, in-place stereo
// processing, a voice probability and the sound held inside.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace corvalith::ziroraraz {

struct BufferedSound {
  std::vector<float> left;
  std::vector<float> right;
};

class AudioFilter {
 public:
  virtual ~AudioFilter() = default;
  [[nodiscard]] virtual std::size_t frame_size() const = 0;
  virtual void reset() = 0;
  // Whether the filter took the parameter.
  [[nodiscard]] virtual bool set_parameter(std::uint32_t number, std::uint32_t value) = 0;
  // Filters in place the first min(left, right) samples; never fails, never allocates.
  virtual void process(std::span<float> left, std::span<float> right) = 0;
  [[nodiscard]] virtual float voice_probability() const = 0;
  [[nodiscard]] virtual BufferedSound buffered_sound() const = 0;
};

}  // namespace corvalith::ziroraraz
