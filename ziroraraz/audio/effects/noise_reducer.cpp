/*
 * Turns each block down when its level lies close to a tracked background floor, and leaves it
 * alone while voice is heard or held. A block's RMS is measured first; unless it is near silence,
 * a decimated mono copy goes into a ring whose autocorrelation tells voiced sound from noise. That
 * verdict decides whether the floor may rise, and the distance from level to floor sets the target
 * gain. The gain then glides to the target sample by sample. All state lives in the NoiseReducer,
 * so blocks of one source must arrive in order.
 */
#include "ziroraraz/audio/effects/noise_reducer.hpp"

#include <algorithm>
#include <cmath>

#include "ziroraraz/audio/effects/effect_unit.hpp"

namespace corvalith::ziroraraz {
namespace {

// Block RMS of about -90 dBFS. Quieter blocks skip the ring and leave the floor alone, so a muted
// source doesn't drag the floor down to nothing.
constexpr float kSilentBlock = 3.2e-5F;
constexpr float kLoudBlock = 0.031622775F;  // -30 dBFS: loud sound never lifts the floor
constexpr std::size_t kLagFirst = 24;       // 333 Hz at 8 kHz
constexpr std::size_t kLagLast = 96;        // 83 Hz
constexpr float kVoiceHoldS = 0.2F;
constexpr float kToneAfterS = 2.0F;  // a pitch held this long is a tone, not a voice

float db_of_ratio(float a, float b) { return 20.0F * std::log10(a / b); }

struct Pitch {
  float peak = 0;
  std::uint64_t lag = 0;
};

// Normalised autocorrelation over the lags of a voice's pitch. Callers wait until the ring is
// full, as unwritten zeros would distort the result.
Pitch find_pitch(const NoiseReducer& nr) {
  std::array<float, kReducerRing> x{};
  // In a full ring the next slot to overwrite holds the oldest sample, so reading from there gives
  // time order.
  for (std::size_t j = 0; j < kReducerRing; ++j) x[j] = nr.ring[(nr.write_index + j) % kReducerRing];
  std::array<float, kLagLast + 1> r{};
  float peak = 0;
  for (std::size_t k = kLagFirst; k <= kLagLast; ++k) {
    float num = 0;
    float e0 = 0;
    float e1 = 0;
    for (std::size_t j = 0; j + k < kReducerRing; ++j) {
      num += x[j] * x[j + k];
      e0 += x[j] * x[j];
      e1 += x[j + k] * x[j + k];
    }
    const float den = std::sqrt(e0 * e1);
    // Dividing by the energy of both stretches makes the peak independent of loudness, at most
    // about 1; the guard avoids dividing by zero.
    r[k] = den > 1e-12F ? num / den : 0.0F;
    peak = std::max(peak, r[k]);
  }
  // Picks the shortest lag within 95% of the peak. A period of 30 samples also peaks at 60 and 90,
  // and this settles on 30.
  Pitch p{peak, kLagFirst};
  for (std::size_t k = kLagFirst; k <= kLagLast; ++k) {
    if (r[k] >= 0.95F * peak) {
      p.lag = k;
      break;
    }
  }
  return p;
}

}  // namespace

void reduce_noise_block(NoiseReducer& nr, std::span<float> left, std::span<float> right, float rate,
                        std::uint32_t strength) {
  const std::size_t n = std::min(left.size(), right.size());
  if (n == 0) return;
  const float s = rate;
  const float points = static_cast<float>(std::clamp<std::uint32_t>(strength, 1, 100));
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(left[i]) * left[i] + static_cast<double>(right[i]) * right[i];
  const float b = static_cast<float>(std::sqrt(sum / (2.0 * static_cast<double>(n))));
  const float dt = static_cast<float>(n) / s;
  // The floor rises by multiplication, so it could never leave 0.
  if (nr.floor <= 0) nr.floor = 0.001F;

  bool unity = false;  // the target is 1: voice heard or held
  if (b < kSilentBlock) {
    nr.voice_hold = std::max(nr.voice_hold - dt, 0.0F);
  } else {
    // 48000 Hz gives 6 and 44100 Hz also gives 6, for a copy at 7350 Hz. The partial sum and count
    // carry over: 1024 frames at 6 yield 170 samples and leave 4 frames for the next block.
    const std::uint32_t d = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(s / 8'000.0F)));
    for (std::size_t i = 0; i < n; ++i) {
      nr.decim_sum += (left[i] + right[i]) / 2.0F;
      if (++nr.decim_count == d) {
        const float y = nr.decim_sum / static_cast<float>(d);
        nr.ring[nr.write_index] = y - 0.9F * nr.decim_last;
        nr.write_index = (nr.write_index + 1) % kReducerRing;
        nr.fill = std::min<std::uint64_t>(nr.fill + 1, kReducerRing);
        nr.decim_last = y;
        nr.decim_sum = 0;
        nr.decim_count = 0;
      }
    }
    Pitch pitch;
    if (nr.fill == kReducerRing) pitch = find_pitch(nr);
    bool voiced = false;
    if (nr.fill == kReducerRing && pitch.peak > 0.5F) {
      // A level change of more than 1 dB marks speech-like movement and restarts the tone timer
      // below.
      const bool jump = nr.level_avg <= 0 || b / nr.level_avg == 0 || std::fabs(db_of_ratio(b, nr.level_avg)) > 1.0F;
      const std::uint64_t change = pitch.lag > nr.last_lag ? pitch.lag - nr.last_lag : nr.last_lag - pitch.lag;
      // Only a strong pitch with steady level and a lag that moves by at most one adds to the tone
      // time. After two seconds it stops counting as voice, so hum can be learnt as background.
      if (pitch.peak > 0.6F && !jump && change < 2) {
        nr.pitch_time = std::min(nr.pitch_time + dt, 4.0F);
        voiced = nr.pitch_time < kToneAfterS;
      } else {
        nr.pitch_time = 0;
        voiced = true;
      }
      nr.last_lag = pitch.lag;
      nr.level_avg = (jump || nr.level_avg <= 0) ? b : nr.level_avg + std::min(3.0F * dt, 1.0F) * (b - nr.level_avg);
    } else {
      nr.last_lag = 0;
      nr.pitch_time = 0;
    }
    if (voiced) {
      nr.voice_hold = kVoiceHoldS;
      // The floor drops to a quieter block at once, even during voice; only rising is slow.
      if (nr.floor > b) {
        nr.floor = nr.candidate = b;
      } else {
        nr.candidate = 0;
      }
      nr.candidate_time = 0;
      unity = true;
    } else {
      nr.voice_hold = std::max(nr.voice_hold - dt, 0.0F);
      if (nr.floor > b) {
        nr.floor = nr.candidate = b;
        nr.candidate_time = 0;
      } else if (nr.voice_hold > 0) {
        nr.candidate = 0;
        nr.candidate_time = 0;
        unity = true;
      } else if (b > kLoudBlock) {
        nr.candidate = 0;
        nr.candidate_time = 0;
      } else {
        bool raised = false;
        // A new background must stay within 6 dB of the candidate for half a second before the
        // floor follows it, by at most 20 dB per second.
        if (nr.candidate > 0 && std::fabs(db_of_ratio(b, nr.candidate)) <= 6.0F) {
          nr.candidate_time = std::min(nr.candidate_time + dt, 1.5F);
          nr.candidate += std::min(4.0F * dt, 1.0F) * (b - nr.candidate);
          if (nr.candidate_time >= 0.5F) {
            nr.floor = std::max(nr.floor, std::min(nr.candidate, nr.floor * std::pow(10.0F, dt)));
            raised = true;
          }
        } else {
          nr.candidate = b;
          nr.candidate_time = 0;
        }
        // Close to the floor, a slower creep of at most 3 dB per second follows small drifts
        // without waiting for the candidate.
        if (!raised && db_of_ratio(b, std::max(nr.floor, 1e-9F)) <= 6.0F) {
          nr.floor = std::min(b, nr.floor * std::pow(10.0F, 3.0F * dt / 20.0F));
        }
      }
    }
  }

  float target = 1;
  // The hold is tested as well because silent blocks, and blocks that pull the floor down, leave
  // `unity` false while a hold may still be running.
  if (!unity && !(nr.voice_hold > 0)) {
    const float snr = db_of_ratio(std::max(b, 1e-9F), std::max(nr.floor, 1e-9F));
    // Full attenuation up to 6 dB above the floor, none from 12 dB. At strength 40 that is -9.6 dB
    // at 6 dB, -4.8 dB at 9 dB and 0 dB at 12 dB.
    const float attenuation = -0.24F * points * (1.0F - std::clamp((snr - 6.0F) / 6.0F, 0.0F, 1.0F));
    target = std::pow(10.0F, attenuation / 20.0F);
    if (!std::isfinite(target)) target = 0;
  }
  // Opens in about 5 ms so that word beginnings survive, and closes over 120 ms to avoid pumping.
  const float open = time_coefficient(0.005F, s);
  const float close = time_coefficient(0.12F, s);
  for (std::size_t i = 0; i < n; ++i) {
    const float c = target > nr.gain ? open : close;
    nr.gain += (target - nr.gain) * (1 - c);
    left[i] *= nr.gain;
    right[i] *= nr.gain;
  }
  nr.gain = flush_denormal(nr.gain);
}

}  // namespace corvalith::ziroraraz
