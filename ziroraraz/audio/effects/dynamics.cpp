/*
 * Turns the level of a stereo block into one gain per sample and applies it in place to both
 * channels. The gate moves its gain in fixed steps from an open or closed state, the compressor
 * derives it from a smoothed envelope, and the expander smooths the gain itself in decibels.
 * Detector and gain state live in the EffectUnit and carry over between blocks, so a unit's blocks
 * must arrive in order.
 */
#include "ziroraraz/audio/effects/dynamics.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvalith::ziroraraz {
namespace {

float finite_or(float v, float otherwise) { return std::isfinite(v) ? v : otherwise; }

// The larger magnitude; a NaN on one side gives the other side's.
float larger_magnitude(float l, float r) {
  if (std::isnan(r)) return std::fabs(l);
  if (std::isnan(l)) return std::fabs(r);
  return std::max(std::fabs(l), std::fabs(r));
}

// Share of the full gain range to move per sample: 10 ms at 48 kHz gives 1/480. A zero, negative
// or non-finite time gives 1, the whole range at once.
float per_sample_step(float ms, float rate) {
  if (!(std::isfinite(ms) && ms > 0)) return 1;
  return 1.0F / (ms / 1000.0F * rate);
}

// A key shorter than the block reads as silence past its end.
float sidechain_sample(std::span<const float> s, std::size_t i) { return i < s.size() ? s[i] : 0.0F; }


}  // namespace

void gate_block(EffectUnit& unit, std::span<float> left, std::span<float> right,
                const audio_effect::NoiseGate& settings) {
  const float s = unit.sample_rate;
  const float open_db = finite_or(settings.open_db, -26);
  float close_db = finite_or(settings.close_db, -32);
  // Without a gap the gate would flutter around a single level; -20 and -20 dB become -20 and -23.
  if (!(close_db < open_db - 0.01F)) close_db = open_db - 3;
  const float open_lin = std::pow(10.0F, open_db / 20.0F);
  const float close_lin = finite_or(std::pow(10.0F, close_db / 20.0F), 0);
  const float attack_step = per_sample_step(settings.attack_ms, s);
  const float release_step = per_sample_step(settings.release_ms, s);
  const float hold_s = std::isfinite(settings.hold_ms) ? std::max(settings.hold_ms, 0.0F) / 1000.0F : 0.0F;
  // The detector falls in a straight line, covering the distance between the thresholds in 1/75 s.
  const float decay = (open_lin - close_lin) / (s / 75.0F);
  GateState& g = unit.gate_state;
  const std::size_t n = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < n; ++i) {
    const float x = larger_magnitude(left[i], right[i]);
    if (!unit.gate_open) {
      if (x > open_lin) unit.gate_open = true;
    } else if (g.level < close_lin) {
      unit.gate_open = false;
      g.hold = 0;
    }
    if (x > g.level) g.level = x;  // a NaN keeps the old level
    g.level = std::max(g.level - decay, 0.0F);
    if (unit.gate_open) {
      g.gain = std::min(g.gain + attack_step, 1.0F);
    } else {
      // Counts the seconds since closing; the gain stays put until the hold time has passed. The
      // cap stops the count from growing through long silence.
      g.hold = std::min(g.hold + 1.0F / s, 1.0F + hold_s);
      if (g.hold > hold_s) g.gain = std::max(g.gain - release_step, 0.0F);
    }
    left[i] *= g.gain;
    right[i] *= g.gain;
  }
  g.gain = flush_denormal(g.gain);
  g.level = flush_denormal(g.level);
}

void compress_block(EffectUnit& unit, std::span<float> left, std::span<float> right, float attack_ms,
                    float release_ms, std::optional<Sidechain> sidechain) {
  const float a = time_coefficient(attack_ms / 1000.0F, unit.sample_rate);
  const float r = time_coefficient(release_ms / 1000.0F, unit.sample_rate);
  const std::size_t n = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < n; ++i) {
    float x = sidechain ? larger_magnitude(sidechain_sample(sidechain->left, i), sidechain_sample(sidechain->right, i))
                        : larger_magnitude(left[i], right[i]);
    // A NaN or infinity would stay in the envelope for good, so the detector takes it as silence.
    if (!std::isfinite(x)) x = 0;
    unit.threshold.advance();
    unit.slope.advance();
    unit.output_gain.advance();
    const float c = unit.envelope < x ? a : r;
    unit.envelope = flush_denormal(c * (unit.envelope - x) + x);
    float g = 1;
    if (unit.envelope > 0) {
      // Above the threshold the difference is negative: threshold -20, envelope -8 and slope 0.75
      // give -12 * 0.75 = -9 dB.
      const float g_db =
          std::min(0.0F, (unit.threshold.current - 20.0F * std::log10(unit.envelope)) * unit.slope.current);
      g = std::isfinite(g_db) ? std::pow(10.0F, g_db / 20.0F) : 0.0F;
    }
    const float k = g * unit.output_gain.current;
    left[i] *= k;
    right[i] *= k;
  }
}

void expand_block(EffectUnit& unit, std::span<float> left, std::span<float> right, bool upward, float attack_ms,
                  float release_ms, float knee_db, bool rms_detector) {
  const float s = unit.sample_rate;
  const float a = time_coefficient(attack_ms / 1000.0F, s);
  const float r = time_coefficient(release_ms / 1000.0F, s);
  // The running mean of squares halves in 10 ms of silence, as s/100 steps of this factor multiply
  // to 1/2.
  const float u = std::pow(2.0F, -100.0F / s);
  ExpanderState& st = unit.expander_state;
  const std::size_t n = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < n; ++i) {
    unit.threshold.advance();
    unit.slope.advance();
    const float thr = unit.threshold.current;
    const float slope = unit.slope.current;
    float level = 0;
    if (rms_detector) {
      st.mean_left = u * st.mean_left + (1 - u) * left[i] * left[i];
      st.mean_right = u * st.mean_right + (1 - u) * right[i] * right[i];
      if (st.mean_left < 1e-25F) st.mean_left = 0;
      if (st.mean_right < 1e-25F) st.mean_right = 0;
      const float m = std::isnan(st.mean_right) ? st.mean_left : std::max(st.mean_left, st.mean_right);
      level = std::sqrt(std::max(m, 0.0F));
    } else {
      st.mean_left = left[i] * left[i];
      st.mean_right = right[i] * right[i];
      if (st.mean_left < 1e-20F) st.mean_left = 0;
      if (st.mean_right < 1e-20F) st.mean_right = 0;
      level = larger_magnitude(left[i], right[i]);
    }
    const float env_db = level == 0 ? -std::numeric_limits<float>::infinity() : 20.0F * std::log10(level);
    float diff = thr - env_db;
    float target = 0;
    bool release = false;
    if (!upward) {
      // The floor of -60 dB also bounds the infinite difference that digital silence gives with a
      // negative slope.
      target = diff > 0 ? std::max(slope * diff, -60.0F) : 0.0F;
    } else {
      // Below the midpoint between the threshold and -60 dB the lift shrinks again, so
      // near-silence is not raised: with threshold -20, a level of -40 gives 20, -50 gives 10 and
      // -60 gives 0.
      if (env_db <= (thr - 60.0F) / 2.0F) diff = std::max(env_db + 60.0F, 0.0F);
      st.gain_db = std::max(st.gain_db, 0.0F);
      if (env_db >= thr + knee_db / 2.0F) {
        target = 0;
        release = true;
      } else if (knee_db <= 1e-6F || env_db <= thr - knee_db / 2.0F) {
        target = slope * diff;
      } else {
        const float d = diff + knee_db / 2.0F;
        // The parabola meets both neighbours: d is 0 at the knee's top, and at its bottom d equals
        // the knee, giving slope * knee / 2.
        target = slope * d * d / (2.0F * knee_db);
      }
    }
    // Attack times the gain's rise and release its fall, for both kinds of expander.
    if (!release && target > st.gain_db) {
      st.gain_db = st.gain_db * a + target * (1 - a);
    } else {
      st.gain_db = st.gain_db * r + target * (1 - r);
    }
    st.gain_db = flush_denormal(st.gain_db);
    float factor = upward ? std::pow(10.0F, st.gain_db / 20.0F) : std::pow(10.0F, std::min(st.gain_db, 0.0F) / 20.0F);
    if (!std::isfinite(factor)) factor = 0;
    unit.output_gain.advance();
    const float k = factor * unit.output_gain.current;
    left[i] *= k;
    right[i] *= k;
  }
  if (st.mean_left < 1e-25F) st.mean_left = 0;
  if (st.mean_right < 1e-25F) st.mean_right = 0;
  st.gain_db = flush_denormal(st.gain_db);
}

}  // namespace corvalith::ziroraraz
