/*
 * Runs a table of effects through dynamics_params and compares the three results field by field.
 * The rows cover ordinary ratios, ratios outside their range, NaN settings and an effect without
 * dynamics.
 */
#include "ziroraraz/source/dynamics_params.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>


namespace corvalith::ziroraraz {
namespace {

TEST(DynamicsParams, SlopesAndMakeUpByKind) {
  using namespace audio_effect;
  struct Case {
    AudioEffect filter;
    DynamicsParams want;
  };
  const float nan = std::nanf("");
  // In the second row the ratio 0.5 is raised to 1, hence slope 0, and both NaN decibel values
  // fall back, to -18 dB and gain 1.
  const Case cases[] = {
      {Compressor{{4, -10, 6, 60, 0}}, {-10, 0.75F, 1}},
      {Compressor{{0.5F, nan, 6, 60, nan}}, {-18, 0, 1}},
      {Expander{2, -30, 10, 50, 20, true}, {-30, -1, 10}},
      {UpwardCompressor{1.5F, -20, 10, 50, 0, 10}, {-20, 0, 1}},
      {UpwardCompressor{nan, nan, 10, 50, 0, 10}, {-20, 0.5F, 1}},
      {Limiter{-3, 60}, {-3, 1, 1}},
      {Gain{6}, {-18, 0, 1}},
  };
  for (const auto& c : cases) {
    const auto got = dynamics_params(c.filter);
    EXPECT_FLOAT_EQ(got.threshold_db, c.want.threshold_db);
    EXPECT_FLOAT_EQ(got.slope, c.want.slope);
    EXPECT_FLOAT_EQ(got.makeup_gain, c.want.makeup_gain);
  }
}


}  // namespace
}  // namespace corvalith::ziroraraz
