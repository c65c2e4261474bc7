/*
 * Checks the gate, compressor, expander and upward compressor through whole effect units. Sound
 * goes through run_effect_unit, and state stays in the unit between calls, so successive runs on
 * one unit form a continuous signal. Expected values follow from thresholds and ratios in decibels
 * or from the time constants.
 */
#include "ziroraraz/audio/effects/dynamics.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

constexpr std::uint32_t kRate = 48'000;

float db(float a) { return 20.0F * std::log10(std::fabs(a)); }
float lin(float d) { return std::pow(10.0F, d / 20.0F); }

// Runs `frames` of a constant level through the unit; returns the last output.
float steady(EffectUnit& u, float level, std::size_t frames, std::optional<Sidechain> sc = std::nullopt) {
  std::vector<float> l(frames, level);
  std::vector<float> r(frames, level);
  run_effect_unit(u, l, r, sc);
  return l.back();
}

audio_effect::Compressor compressor(float ratio, float threshold, float attack = 6, float release = 60) {
  return audio_effect::Compressor{{ratio, threshold, attack, release, 0}};
}

TEST(Dynamics, ACompressorTakesThreeQuartersOfTheLevelAboveItsThresholdAtRatioFour) {
  struct Case {
    float ratio;
    float in_db;
    float want_db;
  };
  // -8 dB is 12 dB over the threshold; ratio 4 leaves 3 of them, giving -17, and ratio 2 halves 10
  // to 5, giving -15. Ratios of 1 and below change nothing.
  const Case cases[] = {{4, -8, -17}, {1, -8, -8}, {0.5F, -8, -8}, {2, -10, -15}};
  for (const Case& c : cases) {
    EffectUnit u = make_effect_unit(compressor(c.ratio, -20), kRate, std::nullopt);
    EXPECT_NEAR(db(steady(u, lin(c.in_db), 48'000)), c.want_db, 0.05F) << c.ratio;
  }
}

TEST(Dynamics, ACompressorsEnvelopeFollowsAStepWithItsAttackAndReleaseTimes) {
  EffectUnit u = make_effect_unit(compressor(4, -20, 10, 100), kRate, std::nullopt);
  (void)steady(u, 1.0F, 480);  // 10 ms of a step to full scale
  // After one time constant, 480 samples, the envelope has covered 1 - 1/e of the step, about
  // 0.632.
  EXPECT_NEAR(u.envelope, 1 - std::exp(-1.0F), 0.005F);
  (void)steady(u, 1.0F, 48'000);
  (void)steady(u, 0.0F, 4'800);  // 100 ms of silence
  // The second at full scale settled the envelope near 1, so one release time leaves 1/e, about
  // 0.368.
  EXPECT_NEAR(u.envelope, std::exp(-1.0F), 0.005F);
}

TEST(Dynamics, AKeyedCompressorListensToItsKeyAndMissingKeySamplesAreSilence) {
  EffectUnit u = make_effect_unit(audio_effect::KeyedCompressor{7, {10, -30, 1, 50, 0}}, kRate, std::nullopt);
  std::vector<float> key(1024, 1.0F);
  const float ducked = steady(u, 0.1F, 1024, Sidechain{key, key});
  // The signal alone, 10 dB over the threshold, would lose 9 dB; a cut beyond 20 dB shows that the
  // key drives the gain.
  EXPECT_LT(ducked, 0.1F * lin(-20));
  // A release of 1 ms is 48 samples, so the 1,948 left after the key ends are ample to return to
  // unity gain.
  EffectUnit v = make_effect_unit(audio_effect::KeyedCompressor{7, {10, -30, 1, 1, 0}}, kRate, std::nullopt);
  std::vector<float> short_key(100, 1.0F);
  std::vector<float> l(2048, 0.1F);
  std::vector<float> r(2048, 0.1F);
  run_effect_unit(v, l, r, Sidechain{short_key, short_key});
  EXPECT_NEAR(l[2047], 0.1F, 1e-4F);  // the key fell silent after 100 samples
}

TEST(Dynamics, NaNFramesAreSilenceToTheCompressorsDetectorButPassThroughTheGain) {
  EffectUnit u = make_effect_unit(compressor(4, -20), kRate, std::nullopt);
  std::vector<float> l(64, std::nanf(""));
  std::vector<float> r(64, std::nanf(""));
  run_effect_unit(u, l, r, std::nullopt);
  EXPECT_EQ(u.envelope, 0.0F);
  EXPECT_TRUE(std::isnan(l[0]));
}

TEST(Dynamics, AGateClosesTheThreeDecibelsBelowWhenItsThresholdsMeetAndOpensAtOnceWithNoAttack) {
  EffectUnit u = make_effect_unit(audio_effect::NoiseGate{-20, -20, 0, 0, 0}, kRate, std::nullopt);
  std::vector<float> l(1, lin(-10));
  std::vector<float> r(1, lin(-10));
  run_effect_unit(u, l, r, std::nullopt);
  EXPECT_EQ(l[0], lin(-10));  // open and at full gain in the first frame
  (void)steady(u, lin(-22.5F), 4'800);
  // Equal thresholds of -20 dB put the closing one at -23, so -22.5 keeps the gate open and -23.5
  // closes it.
  EXPECT_TRUE(u.gate_open);
  (void)steady(u, lin(-23.5F), 4'800);
  EXPECT_FALSE(u.gate_open);
}

TEST(Dynamics, AGateHoldsItsGainAfterClosingAndThenReleasesOverItsReleaseTime) {
  EffectUnit u = make_effect_unit(audio_effect::NoiseGate{-30, -40, 1, 200, 150}, kRate, std::nullopt);
  (void)steady(u, 0.5F, 4'800);
  std::vector<float> l(48'000, 0.0F);
  std::vector<float> r(48'000, 0.0F);
  std::vector<float> gains;
  for (std::size_t i = 0; i < l.size(); ++i) {
    // One frame per call, so that the gain can be read after each sample.
    run_effect_unit(u, std::span<float>(&l[i], 1), std::span<float>(&r[i], 1), std::nullopt);
    gains.push_back(u.gate_state.gain);
  }
  const auto first_below = std::find_if(gains.begin(), gains.end(), [](float g) { return g < 1; }) - gains.begin();
  const auto first_zero = std::find(gains.begin(), gains.end(), 0.0F) - gains.begin();
  // The detector sinks by the thresholds' distance every 1/75 s until it is below the
  // close threshold; then 200 ms of hold, then 150 ms of release.
  const double closes_after = (0.5 - lin(-40)) / ((lin(-30) - lin(-40)) * 75);
  // Closing takes about 0.49 / (0.0216 * 75) = 0.302 s, so the gain starts to fall near 0.502 s
  // and reaches zero near 0.652 s.
  EXPECT_NEAR(static_cast<double>(first_below) / kRate, closes_after + 0.2, 0.002);
  EXPECT_NEAR(static_cast<double>(first_zero - first_below) / kRate, 0.150, 0.002);
}

TEST(Dynamics, AnExpanderLowersSoundBelowItsThresholdByItsRatioDownToMinusSixty) {
  struct Case {
    float ratio;
    float in_db;
    float want_db;
  };
  // At 10 dB under the threshold, ratio 2 takes off another 10; ratio 20 would take off 190 but
  // stops at 60.
  const Case cases[] = {{2, -50, -60}, {20, -50, -50 - 60}};
  for (const Case& c : cases) {
    EffectUnit u = make_effect_unit(audio_effect::Expander{c.ratio, -40, 1, 1, 0, false}, kRate, std::nullopt);
    EXPECT_NEAR(db(steady(u, lin(c.in_db), 48'000)), c.want_db, 0.1F) << c.ratio;
  }
}

TEST(Dynamics, AnUpwardCompressorLiftsQuietSoundAndLeavesTheTopOfItsKneeAlone) {
  struct Case {
    float in_db;
    float want_db;
  };
  // The knee spans 10 dB around -20, so -15 is its top and gets no lift; -30 lies 10 dB under the
  // threshold and gains half of that.
  const Case cases[] = {{-15, -15}, {-30, -25}};
  for (const Case& c : cases) {
    EffectUnit u = make_effect_unit(audio_effect::UpwardCompressor{0.5F, -20, 1, 1, 0, 10}, kRate, std::nullopt);
    EXPECT_NEAR(db(steady(u, lin(c.in_db), 48'000)), c.want_db, 0.1F) << c.in_db;
  }
}

}  // namespace
}  // namespace corvalith::ziroraraz
