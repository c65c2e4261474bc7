/*
 * Sets up effect units and runs them on stereo blocks in place, blending between dry and processed
 * sound while a unit fades in or out. run_effect_unit decides between skipping, crossfading and
 * full processing; process_effect_unit then offers the block to the outside processor, or else
 * aims the parameter ramps at the current settings and runs the built-in effect for them. When a
 * noise removal's processor fails, its held-back samples become a delay line, so the built-in
 * reducer carries on with the same latency. The state lives in the EffectUnit and must see the
 * blocks in order.
 */
#include "ziroraraz/audio/effects/effect_unit.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <numbers>

#include "base/log.hpp"
#include "ziroraraz/audio/effects/dynamics.hpp"
#include "ziroraraz/audio/effects/processor_factories.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr base::LogTarget kTarget{"ziroraraz::afx"};
constexpr std::size_t kCrossfadeChunk = 256;
constexpr std::uint32_t kLightReducerStrength = 40;
constexpr float kEqLowHz = 800;
constexpr float kEqHighHz = 5'000;
constexpr float kEqPoleNudge = 2.3283064e-10F;  // 2^-32 keeps the poles out of denormals

// Ramps last 8 ms, 384 samples at 48 kHz, kept between 1 and 4,800. The negated comparison also
// sends a NaN to 1, and the result is never 0 because retarget() divides by it.
std::uint32_t ramp_length(float rate) {
  const float l = std::round(rate * 0.008F);
  if (!(l >= 1)) return 1;
  return l > 4'800 ? 4'800 : static_cast<std::uint32_t>(l);
}

// The fallback is the caller's choice: a gain of minus infinity dB becomes silence, while a
// non-finite equalizer band stays at unity.
float db_to_gain_or(float db, float otherwise) { return std::isfinite(db) ? std::pow(10.0F, db / 20.0F) : otherwise; }

struct RampTargets {
  std::optional<float> gain;
  std::optional<DynamicsParams> dynamics;
  std::optional<std::array<float, 3>> eq;
};

// Translates settings into the values the ramps should reach, at most one group per effect. Both
// creation and retargeting go through here, so a new unit and a changed one agree on the numbers.
RampTargets ramp_targets(const AudioEffect& settings) {
  RampTargets t;
  if (const auto* g = std::get_if<audio_effect::Gain>(&settings)) {
    t.gain = db_to_gain_or(g->db, 0.0F);
  } else if (std::holds_alternative<audio_effect::Compressor>(settings) ||
             std::holds_alternative<audio_effect::KeyedCompressor>(settings) ||
             std::holds_alternative<audio_effect::Limiter>(settings) ||
             std::holds_alternative<audio_effect::Expander>(settings) ||
             std::holds_alternative<audio_effect::UpwardCompressor>(settings)) {
    t.dynamics = dynamics_params(settings);
  } else if (const auto* e = std::get_if<audio_effect::Equalizer>(&settings)) {
    t.eq = std::array<float, 3>{db_to_gain_or(e->low_db, 1.0F), db_to_gain_or(e->mid_db, 1.0F),
                                db_to_gain_or(e->high_db, 1.0F)};
  }
  return t;
}

void warn_light_removal_rate_once(float rate) {
  static std::atomic<bool> said{false};
  // The exchange lets one caller through even if several units get here at the same time.
  if (!said.exchange(true)) {
    base::log_warn(kTarget, "Remove background noise needs a 48 kHz mix: the light noise removal runs instead rate={}",
                   rate);
  }
}

// Splits each channel into three bands with two cascades of four one-pole low-passes, then sums
// the bands with their ramped gains. The high band is the input three samples ago minus the upper
// cascade, and mid is what remains, so at unity gains the sum is the input delayed by three
// samples, up to rounding.
void equalize(EffectUnit& unit, std::span<float> left, std::span<float> right) {
  const float s = unit.sample_rate;
  // Capping the corner at 0.45 of the rate keeps the coefficient at or below 2 * sin(0.45 * pi),
  // about 1.975; from 2 on, the one-pole stages would no longer settle. At 48 kHz this one is
  // about 0.105.
  const float lf = 2.0F * std::sin(std::numbers::pi_v<float> * std::min(kEqLowHz, 0.45F * s) / s);
  const float hf = 2.0F * std::sin(std::numbers::pi_v<float> * std::min(kEqHighHz, 0.45F * s) / s);
  const std::size_t n = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < n; ++i) {
    unit.eq_low.advance();
    unit.eq_mid.advance();
    unit.eq_high.advance();
    float* channel_samples[2] = {&left[i], &right[i]};
    for (int c = 0; c < 2; ++c) {
      EqualizerChannel& m = unit.eq_state[static_cast<std::size_t>(c)];
      const float x = *channel_samples[c];
      m.low[0] += lf * (x - m.low[0]) + kEqPoleNudge;
      m.low[1] += lf * (m.low[0] - m.low[1]);
      m.low[2] += lf * (m.low[1] - m.low[2]);
      m.low[3] += lf * (m.low[2] - m.low[3]);
      const float low = m.low[3];
      m.high[0] += hf * (x - m.high[0]) + kEqPoleNudge;
      m.high[1] += hf * (m.high[0] - m.high[1]);
      m.high[2] += hf * (m.high[1] - m.high[2]);
      m.high[3] += hf * (m.high[2] - m.high[3]);
      // Read before the history shifts below, so this is the input from three samples back.
      const float d3 = m.past[2];
      const float high = d3 - m.high[3];
      const float mid = d3 - (high + low);
      *channel_samples[c] = low * unit.eq_low.current + mid * unit.eq_mid.current + high * unit.eq_high.current;
      m.past[2] = m.past[1];
      m.past[1] = m.past[0];
      m.past[0] = x;
    }
  }
  for (EqualizerChannel& m : unit.eq_state) {
    for (float& v : m.low) v = flush_denormal(v);
    for (float& v : m.high) v = flush_denormal(v);
    for (float& v : m.past) v = flush_denormal(v);
  }
}

// A start past the key's end gives an empty span, which the compressor's detector reads as
// silence.
std::span<const float> cut(std::span<const float> s, std::size_t from, std::size_t count) {
  if (s.size() <= from) return {};
  return s.subspan(from, std::min(count, s.size() - from));
}

std::optional<Sidechain> cut_sidechain(const std::optional<Sidechain>& sc, std::size_t from, std::size_t count) {
  // No key must stay no key: the compressor then listens to its own input, whereas an empty key
  // would count as silence.
  if (!sc) return std::nullopt;
  return Sidechain{cut(sc->left, from, count), cut(sc->right, from, count)};
}

// A disabled unit still runs until its mix has settled at zero, so that switching it off does not
// click.
bool faded_out(const EffectUnit& u) { return !u.enabled && u.mix.steps_left == 0 && u.mix.current <= 0; }
bool faded_in(const EffectUnit& u) { return u.mix.steps_left == 0 && u.mix.current >= 1; }

}  // namespace

// Per-sample factor of a one-pole smoother: 10 ms at 48 kHz gives exp(-1/480), about 0.998. An
// unusable or zero time gives 0, which makes the smoother follow its target at once.
float time_coefficient(float seconds, float rate) {
  if (!(std::isfinite(seconds) && std::isfinite(rate) && seconds > 0 && rate > 0)) return 0;
  return std::exp(-1.0F / (seconds * rate));
}

void Ramp::advance() {
  if (steps_left == 0) return;
  --steps_left;
  if (steps_left == 0) {
    // The last step lands on the target itself, so rounding errors of the many additions do not
    // remain.
    current = target;
    step = 0;
  } else {
    current = flush_denormal(current + step);
  }
}

void Ramp::retarget(float value, std::uint32_t length) {
  // Targets are set again for each block, so an unchanged one must not restart a ramp under way.
  // Comparing bits also lets a NaN match itself.
  if (std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(target)) return;
  // No line can be drawn to or from a non-finite value, so the ramp jumps.
  if (!std::isfinite(value) || !std::isfinite(current)) {
    *this = Ramp::at(value);
    return;
  }
  target = value;
  step = flush_denormal((value - current) / static_cast<float>(length));
  steps_left = length;
  // A difference too small for a step would leave the ramp running without moving, so it finishes
  // here.
  if (step == 0) {
    current = target;
    steps_left = 0;
  }
}

// The slot at position holds the oldest sample; it goes out and the new one takes its place, so
// the delay equals the length of the line. An empty line passes sound straight through.
float SampleDelay::push(float x) {
  if (samples.empty()) return x;
  const float y = samples[position];
  samples[position] = x;
  position = (position + 1) % samples.size();
  return y;
}

// Hands over the held samples oldest first: with 4 samples and position 1 the order is 1, 2, 3, 0.
// The line is empty afterwards and delays nothing.
std::vector<float> SampleDelay::take() {
  std::vector<float> out;
  out.reserve(samples.size());
  out.insert(out.end(), samples.begin() + static_cast<std::ptrdiff_t>(position), samples.end());
  out.insert(out.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(position));
  samples.clear();
  position = 0;
  return out;
}

EffectUnit make_effect_unit(AudioEffect settings, std::uint32_t rate, std::optional<std::uint64_t> processor_request) {
  EffectUnit u;
  u.processor_request = processor_request;
  u.settings = std::move(settings);
  // A rate of 0 becomes 1, since the effects divide by it.
  u.sample_rate = std::max(static_cast<float>(rate), 1.0F);
  const RampTargets t = ramp_targets(u.settings);
  // The ramps start settled on their values, so a new unit does not glide in from defaults.
  if (t.gain) u.gain = Ramp::at(*t.gain);
  if (t.dynamics) {
    u.threshold = Ramp::at(t.dynamics->threshold_db);
    u.slope = Ramp::at(t.dynamics->slope);
    u.output_gain = Ramp::at(t.dynamics->makeup_gain);
  }
  if (t.eq) {
    u.eq_low = Ramp::at((*t.eq)[0]);
    u.eq_mid = Ramp::at((*t.eq)[1]);
    u.eq_high = Ramp::at((*t.eq)[2]);
  }
  return u;
}

// Picks up changed settings without a jump. The new ramp starts from wherever the old one stands,
// even halfway.
void retarget_effect_ramps(EffectUnit& unit) {
  const std::uint32_t l = ramp_length(unit.sample_rate);
  const RampTargets t = ramp_targets(unit.settings);
  if (t.gain) unit.gain.retarget(*t.gain, l);
  if (t.dynamics) {
    unit.threshold.retarget(t.dynamics->threshold_db, l);
    unit.slope.retarget(t.dynamics->slope, l);
    unit.output_gain.retarget(t.dynamics->makeup_gain, l);
  }
  if (t.eq) {
    unit.eq_low.retarget((*t.eq)[0], l);
    unit.eq_mid.retarget((*t.eq)[1], l);
    unit.eq_high.retarget((*t.eq)[2], l);
  }
}

void run_effect_unit(EffectUnit& unit, std::span<float> left, std::span<float> right,
                     std::optional<Sidechain> sidechain) {
  const std::size_t n = std::min(left.size(), right.size());
  // Once faded out, the effect is not run at all and its state stands still.
  if (n == 0 || faded_out(unit)) return;
  if (faded_in(unit)) {
    process_effect_unit(unit, left.first(n), right.first(n), sidechain);
    return;
  }
  // The effect works in place, so the dry sound is copied first; fixed chunks of 256 keep these
  // buffers on the stack.
  std::array<float, kCrossfadeChunk> dry_left{};
  std::array<float, kCrossfadeChunk> dry_right{};
  for (std::size_t pos = 0; pos < n;) {
    // The fade can end inside a block, so its state is checked before each chunk. With 384 steps
    // to go in a block of 1,000 samples, two chunks cover 512 and the other 488 run in a single
    // call; after a fade-out the rest simply stays dry.
    if (faded_out(unit)) return;
    if (faded_in(unit)) {
      process_effect_unit(unit, left.subspan(pos, n - pos), right.subspan(pos, n - pos),
                          cut_sidechain(sidechain, pos, n - pos));
      return;
    }
    const std::size_t count = std::min(kCrossfadeChunk, n - pos);
    std::copy_n(left.begin() + static_cast<std::ptrdiff_t>(pos), count, dry_left.begin());
    std::copy_n(right.begin() + static_cast<std::ptrdiff_t>(pos), count, dry_right.begin());
    process_effect_unit(unit, left.subspan(pos, count), right.subspan(pos, count), cut_sidechain(sidechain, pos, count));
    for (std::size_t i = 0; i < count; ++i) {
      unit.mix.advance();
      const float m = unit.mix.current;
      float& l = left[pos + i];
      float& r = right[pos + i];
      // At the ends of the fade one side is taken exactly, without arithmetic: dry at 0, and the
      // processed sample is left alone at 1.
      if (m <= 0) {
        l = dry_left[i];
        r = dry_right[i];
      } else if (m < 1) {
        l = dry_left[i] + m * (l - dry_left[i]);
        r = dry_right[i] + m * (r - dry_right[i]);
      }
    }
    pos += count;
  }
}

void process_effect_unit(EffectUnit& unit, std::span<float> left, std::span<float> right,
                         std::optional<Sidechain> sidechain) {
  const std::size_t n = std::min(left.size(), right.size());
  left = left.first(n);
  right = right.first(n);
  if (unit.processor) {
    if (unit.processor->process(left, right)) {
      unit.processor_ok = true;
      return;
    }
    // A plug-in that did not process leaves the block unchanged and keeps its place, so the next
    // block is offered to it again.
    if (std::holds_alternative<audio_effect::Vst>(unit.settings)) return;
    base::log_warn(kTarget, "the strong noise removal fell behind or stopped: the light one takes over");
    // Taken out of the unit, so later blocks go to the built-in reducer; this block continues
    // there as well.
    EffectProcessorPtr lost = std::move(unit.processor);
    const std::uint32_t latency = lost->latency();
    // A processor that never delivered a block has not delayed the sound yet, so there is no
    // latency to preserve.
    if (unit.processor_ok && latency > 0) {
      const std::optional<BufferedSound> tail = lost->take_tail();
      std::array<SampleDelay, 2> lines;
      for (int c = 0; c < 2; ++c) lines[static_cast<std::size_t>(c)].samples = build_delay_line(tail, latency, c);
      unit.latency_delay = std::move(lines);
    }
  }
  retarget_effect_ramps(unit);
  // The case numbers are positions in the AudioEffect variant, so both orders must change
  // together; std::get throws when they disagree.
  switch (unit.settings.index()) {
    case 0:  // Compressor
    {
      const auto& s = std::get<audio_effect::Compressor>(unit.settings).settings;
      compress_block(unit, left, right, s.attack_ms, s.release_ms, sidechain);
      break;
    }
    case 1:  // KeyedCompressor
    {
      const auto& s = std::get<audio_effect::KeyedCompressor>(unit.settings).settings;
      compress_block(unit, left, right, s.attack_ms, s.release_ms, sidechain);
      break;
    }
    case 2:  // Gain
      for (std::size_t i = 0; i < n; ++i) {
        unit.gain.advance();
        left[i] *= unit.gain.current;
        right[i] *= unit.gain.current;
      }
      break;
    case 3:  // InvertPolarity: the sign bit alone, so it is exact for zeros and NaNs too
      for (std::size_t i = 0; i < n; ++i) {
        left[i] = std::bit_cast<float>(std::bit_cast<std::uint32_t>(left[i]) ^ 0x8000'0000U);
        right[i] = std::bit_cast<float>(std::bit_cast<std::uint32_t>(right[i]) ^ 0x8000'0000U);
      }
      break;
    case 4:  // NoiseGate
      gate_block(unit, left, right, std::get<audio_effect::NoiseGate>(unit.settings));
      break;
    case 6:  // Limiter
      // An attack of 0.001 ms is about 0.05 samples at 48 kHz, so the envelope practically jumps
      // to each peak.
      compress_block(unit, left, right, 0.001F, std::get<audio_effect::Limiter>(unit.settings).release_ms, sidechain);
      break;
    case 7:  // Expander
    {
      const auto& e = std::get<audio_effect::Expander>(unit.settings);
      expand_block(unit, left, right, false, e.attack_ms, e.release_ms, 0, e.rms);
      break;
    }
    case 8:  // UpwardCompressor
    {
      const auto& e = std::get<audio_effect::UpwardCompressor>(unit.settings);
      // A negative or non-finite knee becomes 0, which expand_block treats as a hard corner.
      const float knee = std::isfinite(e.knee_db) && e.knee_db > 0 ? e.knee_db : 0.0F;
      expand_block(unit, left, right, true, e.attack_ms, e.release_ms, knee, true);
      break;
    }
    case 9:  // Equalizer
      equalize(unit, left, right);
      break;
    case 10:  // StrongNoiseRemoval: the built-in reducer until (and after) a processor
      reduce_noise_block(unit.noise_reducer, left, right, unit.sample_rate,
                         std::get<audio_effect::StrongNoiseRemoval>(unit.settings).strength);
      break;
    case 11:  // LightNoiseRemoval: a requested denoiser is awaited with the sound unchanged
      if (!unit.processor_request) {
        if (unit.sample_rate != static_cast<float>(kNoiseModelRate)) warn_light_removal_rate_once(unit.sample_rate);
        reduce_noise_block(unit.noise_reducer, left, right, unit.sample_rate, kLightReducerStrength);
      }
      break;
    default:  // Vst without its processor, and the engine's own tag 5: nothing
      break;
  }
  // Reached only when no processor handled the block, so its own latency and this delay do not add
  // up.
  if (unit.latency_delay) {
    auto& lines = *unit.latency_delay;
    for (std::size_t i = 0; i < n; ++i) {
      left[i] = lines[0].push(left[i]);
      right[i] = lines[1].push(right[i]);
    }
  }
}

// Gives up the samples still held back, from the processor if it has worked or else from the delay
// lines. Taking the lines empties them, so effect_unit_latency() then reports 0 for the unit.
std::optional<BufferedSound> take_effect_tail(EffectUnit& unit) {
  if (unit.processor) {
    if (!unit.processor_ok) return std::nullopt;
    return unit.processor->take_tail();
  }
  if (unit.latency_delay) {
    BufferedSound tail;
    tail.left = (*unit.latency_delay)[0].take();
    tail.right = (*unit.latency_delay)[1].take();
    return tail;
  }
  return std::nullopt;
}

std::uint32_t effect_unit_latency(const EffectUnit& unit) {
  if (unit.processor) return unit.processor->latency();
  // Both lines are built with the same length, so the left one speaks for both.
  if (unit.latency_delay) return static_cast<std::uint32_t>((*unit.latency_delay)[0].samples.size());
  return 0;
}

std::optional<float> gate_gain(const EffectUnit& unit) {
  if (!unit.enabled || !std::holds_alternative<audio_effect::NoiseGate>(unit.settings)) return std::nullopt;
  return unit.gate_state.gain;
}

std::optional<float> expander_gain_db(const EffectUnit& unit) {
  if (!unit.enabled || !std::holds_alternative<audio_effect::Expander>(unit.settings)) return std::nullopt;
  return unit.expander_state.gain_db;
}

std::optional<float> voice_indicator(const EffectUnit& unit) {
  if (!unit.enabled) return std::nullopt;
  if (unit.processor) return unit.processor->voice_activity();
  const bool remover = std::holds_alternative<audio_effect::LightNoiseRemoval>(unit.settings) ||
                       std::holds_alternative<audio_effect::StrongNoiseRemoval>(unit.settings);
  // While a requested processor is not in place there is no verdict, which differs from the 0 that
  // means no voice.
  if (!remover || unit.processor_request) return std::nullopt;
  return unit.noise_reducer.voice_hold > 0 ? 1.0F : 0.0F;
}

// Lines the tail up with the newest sample last, ready for a SampleDelay at position 0. A tail of
// 3 in a line of 5 gives two zeros and then the tail; a longer tail keeps its last samples.
std::vector<float> build_delay_line(const std::optional<BufferedSound>& tail, std::size_t length, int channel) {
  std::vector<float> line(length, 0.0F);
  if (!tail) return line;
  const std::vector<float>& src = channel == 0 ? tail->left : tail->right;
  if (src.size() >= length) {
    std::copy(src.end() - static_cast<std::ptrdiff_t>(length), src.end(), line.begin());
  } else {
    std::copy(src.begin(), src.end(), line.begin() + static_cast<std::ptrdiff_t>(length - src.size()));
  }
  return line;
}

}  // namespace corvalith::ziroraraz
