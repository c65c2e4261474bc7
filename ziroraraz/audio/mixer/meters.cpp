/*
 * Turns raw block measurements into decibel readings and keeps each bus near a target loudness.
 * Peaks come from sample magnitudes or from PeakHistory, which interpolates between samples with
 * the shared table. normalise_bus filters a bus through two K-weighting stages per channel,
 * collects 100 ms energies, moves a slow gain towards the target and then limits the result. All
 * its state is in BusLoudness, so a bus needs its own object and its blocks in order.
 */
#include "ziroraraz/audio/mixer/meters.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace corvalith::ziroraraz {
namespace {

constexpr double kLimitCeiling = 0.891;
constexpr double kLimitReleaseS = 0.08;
constexpr double kLoudnessFloorLufs = -50;
constexpr double kMostCorrectionDb = 12;
constexpr double kGainDbPerSecond = 1.5;
constexpr std::size_t kEnergyBlocks = 30;

// Near zero the quotient would be 0/0, so its limit of 1 is given instead.
double sinc(double x) { return std::fabs(x) < 0.000001 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x); }

// Both filters share the denominator, normalised by a0. The high-pass numerator 1, -2, 1 sums to
// zero, which removes a constant offset.
Biquad biquad_for(double f0, double q, double rate, bool shelf) {
  const double vh = 1.5848647011308556;
  const double vb = 1.2587209302325617;
  const double k = std::tan(std::numbers::pi * f0 / rate);
  const double a0 = 1 + k / q + k * k;
  Biquad b;
  b.a1 = 2 * (k * k - 1) / a0;
  b.a2 = (1 - k / q + k * k) / a0;
  if (shelf) {
    b.b0 = (vh + vb * k / q + k * k) / a0;
    b.b1 = 2 * (k * k - vh) / a0;
    b.b2 = (vh - vb * k / q + k * k) / a0;
  } else {
    b.b0 = 1;
    b.b1 = -2;
    b.b2 = 1;
  }
  return b;
}

}  // namespace

float amplitude_db(float linear) {
  // Written as a negation so that NaN also gives minus infinity.
  if (!(linear > 0)) return kMinusInfinity;
  return 20.0F * std::log10(linear);
}

float rms_db(double sum_sq, double frames) {
  const double mean = frames > 0 ? sum_sq / frames : 0;
  if (mean == 0) return kMinusInfinity;
  return static_cast<float>(20.0 * std::log10(std::sqrt(mean)));
}

void MeterHistory::add(const MeterRecord& r) {
  ring_[next_] = r;
  next_ = (next_ + 1) % ring_.size();
  count_ = std::min(count_ + 1, kKept);
}

const MeterRecord& MeterHistory::newest(std::size_t i) const {
  // Adding the ring's size before subtracting keeps the unsigned index from wrapping: with next_ 0
  // and i 0 it gives slot 14. i has to be below size(), or an unwritten or older slot is read.
  return ring_[(next_ + ring_.size() - 1 - i) % ring_.size()];
}

const TruePeakTable& build_true_peak_table() {
  static const TruePeakTable table = [] {
    TruePeakTable t{};
    t[0][5] = 1;
    for (std::size_t p = 1; p < 4; ++p) {
      const double f = 0.25 * static_cast<double>(p);
      double sum = 0;
      std::array<double, 12> taps{};
      for (std::size_t i = 0; i < 12; ++i) {
        const double x = static_cast<double>(i) - 5.0 - f;
        const double w = std::fabs(x) < 6 ? 0.5 + 0.5 * std::cos(std::numbers::pi * x / 6.0) : 0.0;
        taps[i] = sinc(x) * w;
        sum += taps[i];
      }
      // Dividing by the sum gives each phase a gain of 1 for a constant signal, so interpolation
      // alone doesn't shift the level.
      for (std::size_t i = 0; i < 12; ++i) t[p][i] = static_cast<float>(taps[i] / sum);
    }
    return t;
  }();
  return table;
}

float PeakHistory::push(float x, const TruePeakTable& table) {
  samples[next] = x;
  // After the step, next points at the oldest sample, so tap i meets the i-th oldest and tap 11
  // the newest.
  next = (next + 1) % samples.size();
  float most = 0;
  for (const auto& phase : table) {
    float acc = 0;
    for (std::size_t i = 0; i < 12; ++i) acc += phase[i] * samples[(next + i) % 12];
    most = std::max(most, std::fabs(acc));
  }
  return most;
}

std::array<Biquad, 2> k_weighting(double rate) {
  return {biquad_for(1681.974450955533, 0.7071752369554196, rate, true),
          biquad_for(38.13547087602444, 0.5003270373238773, rate, false)};
}

BusLoudness make_bus_loudness(double target, double rate) {
  BusLoudness b;
  b.target = target;
  b.rate = rate;
  b.weighting = {k_weighting(rate), k_weighting(rate)};
  return b;
}

double bus_loudness_lufs(const BusLoudness& bus) {
  if (bus.energies_count == 0) return -std::numeric_limits<double>::infinity();
  double sum = 0;
  for (std::size_t i = 0; i < bus.energies_count; ++i) sum += bus.energies[i];
  const double m = sum / static_cast<double>(bus.energies_count);
  if (!(m > 0)) return -std::numeric_limits<double>::infinity();
  // The energies add both channels' mean squares, so a sum of 1 reads as -0.691 LUFS.
  return 10.0 * std::log10(m) - 0.691;
}

void normalise_bus(BusLoudness& bus, std::span<float> samples) {
  const std::size_t frames = samples.size() / 2;
  bool any = false;
  for (float& v : samples) {
    if (!std::isfinite(v)) v = 0;
    any = any || v != 0;
  }
  const auto block_len = static_cast<std::uint64_t>(std::max(std::floor(bus.rate * 0.1), 1.0));
  bool states_zero = true;
  for (const auto& ch : bus.weighting) {
    for (const Biquad& q : ch) states_zero = states_zero && q.s1 == 0 && q.s2 == 0;
  }
  // Counts one frame and closes a block when full, 4,800 frames at 48 kHz. Blocks may span calls,
  // since the sum and count stay in the bus.
  const auto complete = [&] {
    if (++bus.running_count < block_len) return;
    bus.energies[bus.energies_next] = bus.running_sum / static_cast<double>(block_len);
    bus.energies_next = (bus.energies_next + 1) % kEnergyBlocks;
    bus.energies_count = std::min(bus.energies_count + 1, kEnergyBlocks);
    bus.running_sum = 0;
    bus.running_count = 0;
  };
  // Silence through settled filters adds no energy, so only the time is counted; old loud blocks
  // still leave the 3 s window.
  if (!any && states_zero) {
    for (std::size_t i = 0; i < frames; ++i) complete();
  } else {
    for (std::size_t i = 0; i < frames; ++i) {
      for (std::size_t c = 0; c < 2; ++c) {
        auto& st = bus.weighting[c];
        const double y = st[1].run(st[0].run(samples[2 * i + c]));
        bus.running_sum += y * y;
      }
      complete();
    }
  }
  for (auto& ch : bus.weighting) {
    for (Biquad& q : ch) {
      // Decaying states are cut to exact zero, which lets later silent blocks take the short path
      // above.
      if (std::fabs(q.s1) < 1e-30) q.s1 = 0;
      if (std::fabs(q.s2) < 1e-30) q.s2 = 0;
    }
  }
  if (std::fabs(bus.running_sum) < 1e-30) bus.running_sum = 0;

  const double lufs = bus_loudness_lufs(bus);
  // At or below -50 LUFS the gain holds, so pauses and faint noise aren't pulled up. Otherwise it
  // moves by at most 1.5 dB per second: 1,024 frames at 48 kHz allow 0.032 dB.
  if (std::isfinite(lufs) && lufs > kLoudnessFloorLufs) {
    const double wanted = std::clamp(bus.target - lufs, -kMostCorrectionDb, kMostCorrectionDb);
    const double most_step = static_cast<double>(frames) / bus.rate * kGainDbPerSecond;
    bus.gain_db += std::clamp(wanted - bus.gain_db, -most_step, most_step);
  }

  float c = bus.limiter_gain;
  if (any) {
    const auto g = static_cast<float>(std::pow(10.0, bus.gain_db / 20.0));
    const auto a = static_cast<float>(std::exp(-1.0 / (bus.rate * kLimitReleaseS)));
    const auto ceiling = static_cast<float>(kLimitCeiling);
    const auto safe = [](float v) { return std::isnan(v) ? 0.0F : std::clamp(v, -1.0F, 1.0F); };
    for (std::size_t i = 0; i < frames; ++i) {
      const float l = samples[2 * i] * g;
      const float r = samples[2 * i + 1] * g;
      const float p = std::max(std::fabs(l), std::fabs(r));
      // The limiter drops at once and recovers with an 80 ms time constant. With c at 1, a peak of
      // 1.782 gives 0.891 / 1.782 = 0.5, which lands that frame on the ceiling.
      const float t = c * p > ceiling ? ceiling / p : 1.0F;
      c = t < c ? t : c + (t - c) * (1 - a);
      samples[2 * i] = safe(l * c);
      samples[2 * i + 1] = safe(r * c);
    }
  } else if (c < 1) {
    // A silent block has no peaks to limit, so the release is worked out for its whole length in
    // one step.
    c = static_cast<float>(1.0 - (1.0 - c) * std::exp(-(static_cast<double>(frames) / bus.rate) / kLimitReleaseS));
  }
  if (std::fabs(c - 1.0F) < 0.000001F) c = 1;
  bus.limiter_gain = c;
}

}  // namespace corvalith::ziroraraz
