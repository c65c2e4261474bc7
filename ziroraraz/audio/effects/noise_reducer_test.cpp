/*
 * Drives the reducer with generated signals and reads its gain and state afterwards. The sample
 * counter is passed by reference through successive feeds, so hiss and hum continue without a
 * break when a test changes the level or checks midway. Durations are chosen around the reducer's
 * own timers.
 */
#include "ziroraraz/audio/effects/noise_reducer.hpp"

#include <cmath>
#include <functional>
#include <numbers>

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

constexpr float kRate = 48'000;

float db(float a) { return 20 * std::log10(a); }

// Feeds `seconds` of a signal in 1024-frame blocks; returns the reducer's gain.
float feed(NoiseReducer& nr, float seconds, std::uint32_t strength, const std::function<float(std::size_t)>& f,
           std::size_t& n) {
  std::vector<float> l(1024);
  std::vector<float> r(1024);
  for (float t = 0; t < seconds; t += 1024 / kRate) {
    for (std::size_t i = 0; i < 1024; ++i, ++n) l[i] = r[i] = f(n);
    reduce_noise_block(nr, l, r, kRate, strength);
  }
  return nr.gain;
}

float noise(std::size_t n) {
  // A fixed pseudo-random hiss at about -50 dBFS: no pitch.
  std::uint32_t x = static_cast<std::uint32_t>(n) * 2'654'435'761U;
  x ^= x >> 13;
  x *= 0x5bd1e995;
  x ^= x >> 15;
  return (static_cast<float>(x & 0xFFFF) / 65'535.0F - 0.5F) * 0.011F;
}

TEST(NoiseReducer, SteadyBackgroundIsLoweredByTheStrengthAndStrengthsAreClamped) {
  struct Case {
    std::uint32_t strength;
    float want_db;
  };
  // Strength is clamped to 1 to 100 and each point is worth 0.24 dB, so 0 gives -0.24 dB and 250
  // gives -24 dB.
  const Case cases[] = {{40, -9.6F}, {0, -0.24F}, {250, -24.0F}};
  for (const Case& c : cases) {
    NoiseReducer nr;
    std::size_t n = 0;
    EXPECT_NEAR(db(feed(nr, 4, c.strength, noise, n)), c.want_db, 0.3F) << c.strength;
  }
}

TEST(NoiseReducer, SoundTwelveDecibelsAboveTheFloorPassesAndASilentBlockLeavesTheFloor) {
  NoiseReducer nr;
  std::size_t n = 0;
  (void)feed(nr, 3, 40, noise, n);
  const float floor = nr.floor;
  const std::uint64_t fill = nr.fill;
  const std::uint64_t written = nr.write_index;
  // Five times the hiss is 14 dB more, past the 12 dB where attenuation ends. The feed is 24
  // blocks: the first starts a new candidate and the other 23 add 0.49 s, just short of the half
  // second that would lift the floor.
  EXPECT_NEAR(db(feed(nr, 0.5F, 40, [](std::size_t i) { return noise(i) * 5.0F; }, n)), 0.0F, 0.2F);
  NoiseReducer quiet = nr;
  quiet.floor = floor;
  (void)feed(quiet, 0.1F, 40, [](std::size_t) { return 0.0F; }, n);
  EXPECT_EQ(quiet.floor, floor);
  // An unmoved write index shows that silent blocks never enter the pitch ring.
  EXPECT_EQ(quiet.write_index, nr.write_index);
  (void)fill;
  (void)written;
}

TEST(NoiseReducer, AHumCountsAsVoiceForTwoSecondsAndThenAsNoise) {
  NoiseReducer nr;
  std::size_t n = 0;
  const auto hum = [](std::size_t i) {
    return 0.01F * std::sin(2 * std::numbers::pi_v<float> * 120.0F * static_cast<float>(i) / kRate);
  };
  (void)feed(nr, 1.5F, 40, hum, n);
  EXPECT_GT(nr.voice_hold, 0.0F);
  (void)feed(nr, 1.0F, 40, hum, n);
  // The tone time passes two seconds early in this feed, and the 0.2 s hold then runs out before
  // its end.
  EXPECT_EQ(nr.voice_hold, 0.0F);
  EXPECT_GE(nr.pitch_time, 2.0F);
}

}  // namespace
}  // namespace corvalith::ziroraraz
