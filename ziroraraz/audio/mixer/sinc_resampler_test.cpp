#include "ziroraraz/audio/mixer/sinc_resampler.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace corvalith::ziroraraz {
namespace {

// The magnitude response of the filter the resampler is built from: a sinc cut off
// at 0.95 of the lower rate's Nyquist frequency, under a squared Blackman-Harris
// window of 128 taps, normalised to unity at DC; f in Hz at the input rate.
double filter_response(double f, double in_rate, double out_rate) {
  const double l = 128;
  const double fc = 0.95 * std::min(1.0, out_rate / in_rate);
  double sum = 0;
  double dc = 0;
  for (int k = -64; k <= 64; ++k) {
    const double x = k;
    const double u = (x + l / 2) / l;
    const double w = 0.35875 - 0.48829 * std::cos(2 * std::numbers::pi * u) + 0.14128 * std::cos(4 * std::numbers::pi * u) -
                     0.01168 * std::cos(6 * std::numbers::pi * u);
    const double s = x == 0 ? 1.0 : std::sin(std::numbers::pi * fc * x) / (std::numbers::pi * fc * x);
    const double h = fc * s * w * w;
    sum += h * std::cos(2 * std::numbers::pi * f * x / in_rate);
    dc += h;
  }
  return std::fabs(sum / dc);
}

// Resamples a sine of `freq` Hz and gives the output's amplitude at `measure_at` Hz.
double measured(std::uint32_t in_rate, std::uint32_t out_rate, double freq, double measure_at) {
  ResamplerPtr r = make_resampler(in_rate, out_rate);
  std::vector<float> in_l(480);
  std::vector<float> out_l;
  std::vector<float> out_r;
  std::size_t n = 0;
  for (int c = 0; c < 200; ++c) {
    for (float& v : in_l) v = static_cast<float>(std::sin(2 * std::numbers::pi * freq * static_cast<double>(n++) / in_rate));
    r->process_chunk(in_l, in_l, out_l, out_r);
  }
  double s = 0;
  double co = 0;
  const std::size_t from = 4'000;
  for (std::size_t i = from; i < out_l.size(); ++i) {
    const double ph = 2 * std::numbers::pi * measure_at * static_cast<double>(i) / out_rate;
    s += out_l[i] * std::sin(ph);
    co += out_l[i] * std::cos(ph);
  }
  const double count = static_cast<double>(out_l.size() - from);
  return 2 * std::sqrt(s * s + co * co) / count;
}

double db(double a) { return 20 * std::log10(a); }

TEST(SincResampler, ASineSweepFollowsTheFiltersResponseUpAndDown) {
  struct Case {
    std::uint32_t in;
    std::uint32_t out;
    double f;
  };
  const Case cases[] = {{44'100, 48'000, 100},    {44'100, 48'000, 5'000},  {44'100, 48'000, 15'000},
                        {44'100, 48'000, 19'500}, {44'100, 48'000, 20'900}, {48'000, 44'100, 1'000},
                        {48'000, 44'100, 12'000}, {48'000, 44'100, 19'000}, {48'000, 44'100, 20'500}};
  for (const Case& c : cases) {
    const double want = filter_response(c.f, c.in, c.out);
    EXPECT_NEAR(db(measured(c.in, c.out, c.f, c.f)), db(want), 0.2) << c.in << " -> " << c.out << " at " << c.f;
  }
}

TEST(SincResampler, ToneAboveTheOutputsNyquistAliasesNoLouderThanTheFilterLetsThrough) {
  // 23 kHz at 48 kHz folds to 21.1 kHz at 44.1 kHz.
  for (double f : {22'500.0, 23'000.0, 24'000.0 - 200.0}) {
    const double alias = 44'100.0 - f;
    const double got = measured(48'000, 44'100, f, alias);
    // Below -140 dB single-precision rounding is all there is.
    EXPECT_LT(db(got), std::max(db(filter_response(f, 48'000, 44'100)), -140.0) + 1.0) << f;
    EXPECT_LT(db(got), -20.0) << f;
  }
}

TEST(SincResampler, OneChunkGivesAboutTheRatioAndTheRatioMovesOnlyWithinItsRange) {
  ResamplerPtr r = make_resampler(44'100, 48'000);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->filter_length(), 128U);
  std::vector<float> in(480, 0.0F);
  std::vector<float> l;
  std::vector<float> rr;
  for (int c = 0; c < 10; ++c) r->process_chunk(in, in, l, rr);
  EXPECT_NEAR(static_cast<double>(l.size()), 4'800 * 48'000.0 / 44'100.0 - 64 * 48'000.0 / 44'100.0, 3);
  EXPECT_TRUE(r->set_ratio(r->base_ratio() * 1.05));
  EXPECT_FALSE(r->set_ratio(r->base_ratio() * 1.2));
  EXPECT_EQ(make_resampler(48'000, 48'000)->filter_length(), 32U);
  EXPECT_EQ(make_resampler(0, 48'000), nullptr);
}

}  // namespace
}  // namespace corvalith::ziroraraz
