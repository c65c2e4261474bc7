/*
 * Builds effect units from settings, pushes constant or sine blocks through run_effect_unit and
 * compares the samples that come back. A unit is changed the way its owner would do it, by writing
 * new settings or flags and then retargeting a ramp, so the glide starts with the next block.
 * State carries over between runs of the same unit, which the fade and the lost-processor cases
 * rely on. A stub processor that fails on a chosen call drives the takeover paths, and the delay
 * line builder is checked on its own.
 */
#include "ziroraraz/audio/effects/effect_unit.hpp"

#include <bit>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "base/testing/log_capture.hpp"
#include "ziroraraz/audio/effects/dynamics.hpp"

namespace corvalith::ziroraraz {
namespace {

constexpr std::uint32_t kRate = 48'000;
constexpr float kInf = std::numeric_limits<float>::infinity();

// Passes no processor request; cases that need a processor attach the stub by hand.
EffectUnit unit_of(AudioEffect e) { return make_effect_unit(std::move(e), kRate, std::nullopt); }

void run(EffectUnit& u, std::vector<float>& l, std::vector<float>& r) { run_effect_unit(u, l, r, std::nullopt); }

TEST(EffectUnit, AGainChangeGlidesInEqualStepsAndArrivesAfter384Samples) {
  EffectUnit u = unit_of(audio_effect::Gain{0});
  // Writing the settings alone moves nothing already gliding; the ramps take their new targets
  // from the retarget call.
  u.settings = audio_effect::Gain{6};
  retarget_effect_ramps(u);
  std::vector<float> l(1024, 1.0F);
  std::vector<float> r(1024, 1.0F);
  run(u, l, r);
  const float target = std::pow(10.0F, 6.0F / 20.0F);
  // The input is 1, so each output is the gain itself. Index 383 is the 384th sample, because a
  // ramp advances before its sample uses it.
  EXPECT_FLOAT_EQ(l[383], target);
  EXPECT_LT(l[382], target);
  const float step = l[1] - l[0];
  // The glide is linear in gain, not in decibels: from 1 to about 1.995 in 384 steps of about
  // 0.0026.
  for (std::size_t i = 1; i < 383; ++i) EXPECT_NEAR(l[i] - l[i - 1], step, 1e-5F) << i;
  EXPECT_EQ(l[1023], target);
}

TEST(EffectUnit, NonFiniteGainsSilenceAndANonFiniteEqualiserBandStaysFlat) {
  for (float db : {kInf, -kInf, std::nanf("")}) {
    EffectUnit g = unit_of(audio_effect::Gain{db});
    std::vector<float> l(64, 0.5F);
    std::vector<float> r(64, 0.5F);
    run(g, l, r);
    EXPECT_EQ(l[63], 0.0F) << db;
  }
  // A flat equaliser gives its input three samples late (the crossover's alignment).
  for (float mid : {0.0F, std::nanf("")}) {
    EffectUnit eq = unit_of(audio_effect::Equalizer{0, mid, 0});
    std::vector<float> l(256);
    std::vector<float> r(256);
    for (std::size_t i = 0; i < l.size(); ++i) l[i] = r[i] = std::sin(0.05F * static_cast<float>(i));
    const std::vector<float> in = l;
    run(eq, l, r);
    // Starts at 3 because the first three outputs come from the equaliser's empty past inputs.
    for (std::size_t i = 3; i < l.size(); ++i) EXPECT_NEAR(l[i], in[i - 3], 1e-5F) << i;
  }
}

TEST(EffectUnit, InvertPolarityFlipsTheSignBitExactly) {
  EffectUnit u = unit_of(audio_effect::InvertPolarity{});
  std::vector<float> l = {0.0F, 0.25F, -1.0F, std::nanf("")};
  std::vector<float> r = l;
  const std::vector<float> in = l;
  run(u, l, r);
  // A signed zero needs signbit: -0.0 compares equal to 0.0, so EXPECT_EQ would pass without a
  // flip.
  EXPECT_TRUE(std::signbit(l[0]));
  EXPECT_EQ(l[1], -0.25F);
  run(u, l, r);
  // Two flips restore the input. The bits are compared because NaN never equals itself.
  for (std::size_t i = 0; i < in.size(); ++i) EXPECT_EQ(std::bit_cast<std::uint32_t>(l[i]), std::bit_cast<std::uint32_t>(in[i]));
}

TEST(EffectUnit, ASwitchedOffUnitFadesToTheDrySoundAndThenLeavesItAlone) {
  EffectUnit u = unit_of(audio_effect::Gain{-kInf});  // processing gives silence
  u.enabled = false;
  // The fade lasts 300 samples with silence as the processed sound, so the output is the dry
  // share: about 1/300 at index 0, 151/300 at index 150 and exactly 1 from index 299.
  u.mix.retarget(0, 300);
  std::vector<float> l(1024, 1.0F);
  std::vector<float> r(1024, 1.0F);
  run(u, l, r);
  EXPECT_LT(l[0], 0.01F);
  EXPECT_NEAR(l[150], 0.5F, 0.01F);
  for (std::size_t i = 299; i < 1024; ++i) EXPECT_EQ(l[i], 1.0F) << i;
  std::vector<float> l2(512, 0.3F);
  std::vector<float> r2(512, 0.3F);
  run(u, l2, r2);
  // Exact equality shows that a fully faded unit no longer scales its input at all.
  EXPECT_EQ(l2[0], 0.3F);
}

// An outside processor that works for a while and then reports that it stopped.
class FailingProcessor final : public EffectProcessor {
 public:
  explicit FailingProcessor(int works_for) : left_(works_for) {}
  std::string debug_text() const override { return "failing"; }
  // Answers true for the first `works_for` calls and false after that; 0 fails at once.
  bool process(std::span<float>, std::span<float>) override { return left_-- > 0; }
  std::uint32_t latency() const override { return 480; }
  std::optional<BufferedSound> take_tail() override {
    BufferedSound t;
    // Opposite signs per channel reveal a swap of left and right when the tail is replayed.
    t.left.assign(480, 0.25F);
    t.right.assign(480, -0.25F);
    return t;
  }

 private:
  int left_;
};

TEST(EffectUnit, ALostStrongProcessorKeepsTheChainsDelayThroughLinesStartingWithItsTail) {
  // Must exist before the runs, since the takeover message is logged during the second one.
  base::testing::LogCapture log("ziroraraz::afx");
  EffectUnit u = unit_of(audio_effect::StrongNoiseRemoval{1});
  u.processor = std::make_unique<FailingProcessor>(1);
  std::vector<float> l(1024, 0.0F);
  std::vector<float> r(1024, 0.0F);
  run(u, l, r);  // processed by the processor
  std::fill(l.begin(), l.end(), 0.5F);
  std::fill(r.begin(), r.end(), 0.5F);
  run(u, l, r);  // lost: the built-in reducer runs, 480 samples late
  // The processor is dropped, yet the latency stays at its 480 samples, so sound further down the
  // chain doesn't shift in time.
  EXPECT_EQ(u.processor, nullptr);
  EXPECT_EQ(effect_unit_latency(u), 480U);
  EXPECT_NEAR(l[0], 0.25F, 0.05F);  // the tail comes out first
  EXPECT_NEAR(r[0], -0.25F, 0.05F);
  EXPECT_EQ(log.count("the strong noise removal fell behind or stopped: the light one takes over"), 1U);
  const std::optional<BufferedSound> tail = take_effect_tail(u);
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->left.size(), 480U);
  // Taking the tail empties the lines but keeps them, so a second call gives a present but empty
  // sound rather than nullopt.
  const std::optional<BufferedSound> again = take_effect_tail(u);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->left.empty());
}

TEST(EffectUnit, AVstProcessorThatAnswersFalseLeavesTheBlockAndStaysAttached) {
  EffectUnit u = unit_of(audio_effect::Vst{"p", 0});
  u.processor = std::make_unique<FailingProcessor>(0);
  std::vector<float> l(16, 0.5F);
  std::vector<float> r(16, 0.5F);
  run(u, l, r);
  // Unlike the strong noise removal, a VST that answers false keeps its place and the block passes
  // unchanged.
  EXPECT_NE(u.processor, nullptr);
  EXPECT_EQ(l[15], 0.5F);
}

TEST(EffectUnit, BuildDelayLinePadsShortTailsInFrontAndDropsTheOldestOfLongOnes) {
  BufferedSound t;
  t.left = {1, 2, 3};
  t.right = {4, 5, 6};
  EXPECT_EQ(build_delay_line(t, 5, 0), (std::vector<float>{0, 0, 1, 2, 3}));
  EXPECT_EQ(build_delay_line(t, 2, 1), (std::vector<float>{5, 6}));
  EXPECT_EQ(build_delay_line(std::nullopt, 2, 0), (std::vector<float>{0, 0}));
}

}  // namespace
}  // namespace corvalith::ziroraraz
