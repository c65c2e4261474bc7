// One entry of a source's sound effect chain as it lives on the audio thread: the
// settings, their parameter glides, the filter memories, the on/off crossfade, an
// optional outside processor and the delay lines that keep a lost processor's
// latency steady. The mixer runs a source's units in chain order, in place on its
// two channels, once per block.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ziroraraz/audio/effects/effect_processor.hpp"
#include "ziroraraz/audio/effects/noise_reducer.hpp"
#include "ziroraraz/graph/sound/audio_effect.hpp"

namespace corvalith::ziroraraz {

// Values of magnitude below 1e-20 become 0, so silence leaves no denormals behind.
[[nodiscard]] inline float flush_denormal(float v) { return (v > -1e-20F && v < 1e-20F) ? 0.0F : v; }

// exp(-1 / (t x rate)), or 0 (instant) unless both are finite and above 0.
[[nodiscard]] float time_coefficient(float seconds, float rate);

// A smoothed parameter, advanced once per sample before the sample uses it.
struct Ramp {
  float current = 0;
  float target = 0;
  float step = 0;
  std::uint32_t steps_left = 0;

  [[nodiscard]] static Ramp at(float v) { return Ramp{v, v, 0, 0}; }
  void advance();
  // Glides to `value` over `length` samples; jumps when either end is not finite.
  void retarget(float value, std::uint32_t length);
};

// A fixed-length delay: a sample goes in at the back and the oldest comes out.
struct SampleDelay {
  std::vector<float> samples;
  std::size_t position = 0;

  [[nodiscard]] float push(float x);
  // The contents, oldest first; the line is empty afterwards.
  [[nodiscard]] std::vector<float> take();
};

struct ExpanderState {
  float mean_left = 0;
  float mean_right = 0;
  float gain_db = 0;
};

struct GateState {
  float gain = 0;
  float level = 0;
  float hold = 0;  // seconds
};

// Equaliser memories of one channel: four low-pass poles, four high-pass poles and
// the three past inputs.
struct EqualizerChannel {
  std::array<float, 4> low{};
  std::array<float, 4> high{};
  std::array<float, 3> past{};
};

struct EffectUnit {
  std::optional<std::uint64_t> processor_request;
  AudioEffect settings;
  std::optional<std::array<SampleDelay, 2>> latency_delay;
  Ramp mix = Ramp::at(1);
  ExpanderState expander_state;
  Ramp gain;
  Ramp output_gain;
  Ramp threshold;
  Ramp slope;
  Ramp eq_low;
  Ramp eq_mid;
  Ramp eq_high;
  std::array<EqualizerChannel, 2> eq_state{};
  EffectProcessorPtr processor;
  NoiseReducer noise_reducer;
  float sample_rate = 1;
  GateState gate_state;
  float envelope = 0;
  bool enabled = true;
  bool gate_open = false;
  bool processor_ok = false;
};

struct Sidechain {
  std::span<const float> left;
  std::span<const float> right;
};

// A unit built from its settings at the mix rate: ramps at their targets, memories
// empty, a processor request when `needs_processor` says so.
[[nodiscard]] EffectUnit make_effect_unit(AudioEffect settings, std::uint32_t rate,
                                          std::optional<std::uint64_t> processor_request);

// Processes both channels in place, crossfading while the unit fades in or out.
void run_effect_unit(EffectUnit& unit, std::span<float> left, std::span<float> right,
                     std::optional<Sidechain> sidechain);
// The processing itself, without the crossfade.
void process_effect_unit(EffectUnit& unit, std::span<float> left, std::span<float> right,
                         std::optional<Sidechain> sidechain);
void retarget_effect_ramps(EffectUnit& unit);

// Samples the unit holds back: its processor's (once it has processed), or its delay
// lines' contents (leaving them empty), or nothing.
[[nodiscard]] std::optional<BufferedSound> take_effect_tail(EffectUnit& unit);
[[nodiscard]] std::uint32_t effect_unit_latency(const EffectUnit& unit);

// The views the mixer's meters read (enabled units only).
[[nodiscard]] std::optional<float> gate_gain(const EffectUnit& unit);
[[nodiscard]] std::optional<float> expander_gain_db(const EffectUnit& unit);
[[nodiscard]] std::optional<float> voice_indicator(const EffectUnit& unit);

// A queue of exactly `length` samples for one channel (0 left, 1 right) from a
// processor's tail: zeros in front when shorter, oldest dropped when longer.
[[nodiscard]] std::vector<float> build_delay_line(const std::optional<BufferedSound>& tail, std::size_t length,
                                                  int channel);

}  // namespace corvalith::ziroraraz
