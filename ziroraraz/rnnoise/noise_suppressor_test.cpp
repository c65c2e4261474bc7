#include "ziroraraz/rnnoise/noise_suppressor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvalith::ziroraraz {
namespace {

// A model that silences everything and reports a fixed voice probability: what
// comes out shows exactly where the stage plays input and where the model's sound.
class Silencer final : public DenoiseModel {
 public:
  explicit Silencer(float p) : p_(p) {}
  float process_frame(std::array<float, kDenoiseFrame>& frame) override {
    frame.fill(0);
    return p_;
  }

 private:
  float p_;
};

DenoiseModelFactory silencer(float p = 0.7F) {
  return [p] { return std::make_unique<Silencer>(p); };
}

TEST(NoiseSuppressor, WarmUpPlaysTheFirstFrameUnchangedThenCrossesOver) {
  NoiseSuppressor ns(silencer());
  std::vector<float> l(960, 0.25F);
  std::vector<float> r(960, -0.25F);
  ns.process(l, r);
  for (std::size_t i = 0; i < 480; ++i) ASSERT_FLOAT_EQ(l[i], 0.25F) << i;
  EXPECT_EQ(ns.warm_up(), 1);
  // The second frame crosses from the input to the stored (undenoised) previous input.
  EXPECT_FLOAT_EQ(l[480], 0.25F);
  EXPECT_FLOAT_EQ(ns.voice_probability(), 0.7F);
  // The third frame plays the previous frame fading into the model's silence.
  std::vector<float> l3(480, 0.25F);
  std::vector<float> r3(480, 0.25F);
  ns.process(l3, r3);
  EXPECT_NEAR(l3[0], 0.25F * (1 - 1.0F / 480), 1e-6);
  EXPECT_NEAR(l3[479], 0.0F, 1e-6);
}

TEST(NoiseSuppressor, PartialBlocksAndUnequalChannels) {
  NoiseSuppressor ns(silencer(0.4F));
  std::vector<float> l(479, 0.1F);
  std::vector<float> r(479, 0.1F);
  ns.process(l, r);
  EXPECT_EQ(ns.position(), 479U);
  EXPECT_FLOAT_EQ(ns.voice_probability(), 0.0F);

  NoiseSuppressor ns2(silencer());
  std::vector<float> l2(100, 0.5F);
  std::vector<float> r2(80, 0.5F);
  ns2.process(l2, r2);
  EXPECT_EQ(ns2.position(), 80U);
  EXPECT_FLOAT_EQ(l2[99], 0.5F);
}

TEST(NoiseSuppressor, IntensityParameterAndNonFiniteInput) {
  NoiseSuppressor ns(silencer());
  EXPECT_TRUE(ns.set_parameter(11, 250));
  EXPECT_FLOAT_EQ(ns.intensity(), 1.0F);
  EXPECT_TRUE(ns.set_parameter(11, 37));
  EXPECT_FLOAT_EQ(ns.intensity(), 0.37F);
  EXPECT_FALSE(ns.set_parameter(12, 5));

  NoiseSuppressor nan_in(silencer());
  std::vector<float> l(480, std::nanf(""));
  std::vector<float> r(480, 0.0F);
  nan_in.process(l, r);
  const auto held = nan_in.buffered_sound();
  ASSERT_EQ(held.left.size(), 480U);
  for (float v : held.left) ASSERT_EQ(v, 0.0F);  // the copied-through frame holds no NaN
}

TEST(NoiseSuppressor, WithoutAModelTheSoundPassesUnchanged) {
  NoiseSuppressor ns(DenoiseModelFactory{});
  EXPECT_FALSE(ns.has_model());
  std::vector<float> l(1000, 0.3F);
  std::vector<float> r(1000, 0.3F);
  ns.process(l, r);
  for (float v : l) ASSERT_FLOAT_EQ(v, 0.3F);
}

}  // namespace
}  // namespace corvalith::ziroraraz
