#include "ziroraraz/sources/audio_visualizer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace corvalith::ziroraraz {
namespace {

std::vector<float> sine(double hz, std::uint32_t rate, std::size_t n, double amplitude = 1.0) {
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  return out;
}

double band_centre(double top, std::uint32_t i, std::uint32_t bars) {
  return 50.0 * std::pow(top / 50.0, (i + 0.5) / bars);
}

// Whether pixel (x, y) is part of a bar (the colours used have alpha).
bool lit(const Picture& p, std::uint32_t x, std::uint32_t y) { return p.bytes[(std::size_t{y} * p.width + x) * 4 + 3] != 0; }

TEST(AudioVisualizer, TooFewSamplesOrNoRateReadSilent) {
  const auto loud = sine(1000, 48'000, 64);
  EXPECT_EQ(measure_bands(std::span(loud).first(63), 48'000, 8), std::vector<float>(8, 0.0F));
  EXPECT_EQ(measure_bands(loud, 0, 8), std::vector<float>(8, 0.0F));
  EXPECT_TRUE(measure_bands(loud, 48'000, 0).empty());
  const auto measured = measure_bands(loud, 48'000, 8);
  EXPECT_GT(*std::max_element(measured.begin(), measured.end()), 0.0F);
}

TEST(AudioVisualizer, AFullScaleSineAtABandCentreReadsFullOnlyThere) {
  // The top centre follows min(0.45 r, 12 kHz): 12 kHz at 48 kHz, 7.2 kHz at 16 kHz.
  for (const auto& [rate, top] : {std::pair{48'000U, 12'000.0}, std::pair{16'000U, 7'200.0}}) {
    SCOPED_TRACE(rate);
    const std::uint32_t bars = 16;
    const auto levels = measure_bands(sine(band_centre(top, 12, bars), rate, 2048), rate, bars);
    ASSERT_EQ(levels.size(), bars);
    EXPECT_GT(levels[12], 0.95F);
    EXPECT_LT(levels[2], 0.5F);
    // Half the amplitude is 6 dB down: a tenth of the range.
    const auto half = measure_bands(sine(band_centre(top, 12, bars), rate, 2048, 0.5), rate, bars);
    EXPECT_NEAR(levels[12] - half[12], 0.1F, 0.01F);
  }
}

TEST(AudioVisualizer, BarsSitOnTheirColumnsWithGaps) {
  spec::Visualizer s;
  s.width = 800;
  s.height = 200;
  s.color = 0xFF3020A0;  // red A0, green 20, blue 30
  std::vector<float> levels(32, 1.0F);
  const auto p = draw_bars(levels, s);
  ASSERT_EQ(p.width, 800U);
  ASSERT_EQ(p.height, 200U);
  EXPECT_FALSE(p.premultiplied);
  // Pitch 25, half gap 2.5: bar 0 covers 2..21, bar 1 27..46.
  for (std::uint32_t x = 0; x < 50; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(lit(p, x, 0), (x >= 2 && x <= 21) || (x >= 27 && x <= 46));
  }
  const auto* px = &p.bytes[(std::size_t{199} * 800 + 2) * 4];
  EXPECT_EQ((std::vector<std::uint8_t>(px, px + 4)), (std::vector<std::uint8_t>{0xA0, 0x20, 0x30, 0xFF}));
}

TEST(AudioVisualizer, BarHeightsStandOnTheBottomOrCentreWhenMirrored) {
  struct Case {
    float level;
    bool mirror;
    std::uint32_t first;  // first lit row; lit down to `last`
    std::uint32_t last;
  };
  for (const Case c : {Case{0.0F, false, 198, 199}, Case{1.0F, false, 0, 199}, Case{0.25F, true, 75, 124},
                       Case{-3.0F, false, 198, 199}, Case{7.0F, true, 0, 199}}) {
    SCOPED_TRACE(c.level);
    spec::Visualizer s;
    s.width = 100;
    s.height = 200;
    s.mirror = c.mirror;
    const std::vector<float> one{c.level};
    const auto p = draw_bars(one, s);
    for (std::uint32_t y = 0; y < 200; ++y) EXPECT_EQ(lit(p, 50, y), y >= c.first && y <= c.last) << y;
  }
}

TEST(AudioVisualizer, NarrowBarsKeepOneColumnAndClampedSides) {
  spec::Visualizer s;
  s.width = 4;     // raised to 16
  s.height = 9000;  // cut to 2160
  std::vector<float> levels(64, 1.0F);
  const auto p = draw_bars(levels, s);
  ASSERT_EQ(p.width, 16U);
  ASSERT_EQ(p.height, 2160U);
  // Pitch 0.25: every bar is one column, and every column ends up lit.
  for (std::uint32_t x = 0; x < 16; ++x) EXPECT_TRUE(lit(p, x, 0)) << x;

  // A colour with no alpha is written, not blended: the bar's bytes are its bytes.
  s.width = 16;
  s.height = 8;
  s.color = 0x00112233;
  const std::vector<float> one{1.0F};
  const auto clear = draw_bars(one, s);
  EXPECT_EQ(clear.bytes[(3 * 16 + 8) * 4], 0x33);
  EXPECT_EQ(clear.bytes[(3 * 16 + 8) * 4 + 3], 0x00);
}

}  // namespace
}  // namespace corvalith::ziroraraz
