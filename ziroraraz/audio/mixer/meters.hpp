// What the mixer measures of every source per block (peaks, sums of squares, input
// peaks, speaking), the level readings made from the newest blocks, the true-peak
// interpolation table, and the per-bus loudness normaliser (BS.1770 K-weighting,
// 100 ms blocks over 3 s) with its limiter.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace corvalith::ziroraraz {

inline constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();

// 20 log10 of a linear amplitude; 0 and below give minus infinity.
[[nodiscard]] float amplitude_db(float linear);
// 20 log10 sqrt(sum / frames); minus infinity for a mean of exactly 0.
[[nodiscard]] float rms_db(double sum_sq, double frames);

struct MeterRecord {
  float peak_left = 0;
  float peak_right = 0;
  float sum_sq_left = 0;
  float sum_sq_right = 0;
  float input_peak_left = 0;
  float input_peak_right = 0;
  std::uint8_t speaking = 0;
};

// The newest 14 records of a mix.
class MeterHistory {
 public:
  static constexpr std::size_t kKept = 14;
  void add(const MeterRecord& r);
  [[nodiscard]] std::size_t size() const { return count_; }
  // i = 0 is the newest.
  [[nodiscard]] const MeterRecord& newest(std::size_t i) const;

 private:
  std::array<MeterRecord, 15> ring_{};
  std::size_t next_ = 0;
  std::size_t count_ = 0;
};

// A source's levels: the mixer's newest block's (main and vertical, per source), and
// the readings made from its newest blocks.
struct LevelReadout {
  float peak_left_db = kMinusInfinity;
  float peak_right_db = kMinusInfinity;
  float rms_left_db = kMinusInfinity;
  float rms_right_db = kMinusInfinity;
  float input_peak_left_db = kMinusInfinity;
  float input_peak_right_db = kMinusInfinity;
  std::uint8_t gated = 0;
  std::uint8_t activity = 0;  // 1 speaking; a caller-given fallback may carry other values
  friend bool operator==(const LevelReadout&, const LevelReadout&) = default;
};

// Four phases of 12 taps: phase 0 passes the sample six back, phases 1 to 3
// interpolate at 0.25, 0.5 and 0.75 (Hann-windowed sinc, each normalised).
using TruePeakTable = std::array<std::array<float, 12>, 4>;
// Built once per process on first use; later callers share it.
[[nodiscard]] const TruePeakTable& build_true_peak_table();

// The 12 newest samples of one channel for the true-peak phases.
struct PeakHistory {
  std::array<float, 12> samples{};
  std::size_t next = 0;
  // Takes a sample and gives the largest magnitude of the four phases.
  [[nodiscard]] float push(float x, const TruePeakTable& table);
};

struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double s1 = 0, s2 = 0;
  [[nodiscard]] double run(double x) {
    const double y = b0 * x + s1;
    s1 = b1 * x - a1 * y + s2;
    s2 = b2 * x - a2 * y;
    return y;
  }
};

// The K-weighting filters for a rate: the high shelf, then the high-pass.
[[nodiscard]] std::array<Biquad, 2> k_weighting(double rate);

struct BusLoudness {
  std::array<double, 30> energies{};  // mean squares of the newest 100 ms blocks
  std::size_t energies_next = 0;
  std::size_t energies_count = 0;
  double target = -14;
  double rate = 48'000;
  std::array<std::array<Biquad, 2>, 2> weighting{};  // [channel][stage]
  double running_sum = 0;
  std::uint64_t running_count = 0;
  double gain_db = 0;
  float limiter_gain = 1;
};

[[nodiscard]] BusLoudness make_bus_loudness(double target, double rate);
// Measures, corrects and limits one bus (interleaved stereo) in place.
void normalise_bus(BusLoudness& bus, std::span<float> samples);
// Loudness of the energies held, in LUFS; minus infinity without any.
[[nodiscard]] double bus_loudness_lufs(const BusLoudness& bus);

}  // namespace corvalith::ziroraraz
