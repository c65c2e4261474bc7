/*
 * Turns a block of sound into bar levels and bar levels into pixels. The two steps share no state
 * and keep nothing between calls, so a caller may run them apart or feed the drawing with levels
 * of its own.
 */
#include "ziroraraz/sources/audio_visualizer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvalith::ziroraraz {
namespace {

constexpr std::size_t kFewestSamples = 64;

// Conversions of negative values give 0.
std::size_t column(float x) { return x > 0.0F ? static_cast<std::size_t>(x) : 0; }

}  // namespace

std::vector<float> measure_bands(std::span<const float> samples, std::uint32_t sample_rate, std::uint32_t bars) {
  std::vector<float> levels(bars, 0.0F);
  if (bars == 0 || sample_rate == 0 || samples.size() < kFewestSamples) return levels;
  const auto rate = static_cast<float>(sample_rate);
  // A band must stay below half the sample rate to be measurable; at 48 kHz 0.45 of the rate is
  // 21.6 kHz, so the 12 kHz cap decides.
  const float top = std::min(0.45F * rate, 12000.0F);
  const auto n = static_cast<float>(samples.size());
  const float two_pi = 2.0F * std::numbers::pi_v<float>;
  for (std::uint32_t i = 0; i < bars; ++i) {
    // Centres lie at equal ratios, as pitch is heard: 16 bars up to 12 kHz are each about 1.41
    // times the one before, starting near 59 Hz.
    const float centre =
        50.0F * std::pow(top / 50.0F, (static_cast<float>(i) + 0.5F) / static_cast<float>(bars));
    const float coeff = 2.0F * std::cos(two_pi * centre / rate);
    float s1 = 0.0F;
    float s2 = 0.0F;
    for (std::size_t k = 0; k < samples.size(); ++k) {
      // The Hann window fades both ends to 0, so a tone that does not fit the block in whole
      // cycles spills less into other bands.
      const float w = 0.5F - 0.5F * std::cos(two_pi * static_cast<float>(k) / (n - 1.0F));
      const float s = coeff * s1 - s2 + w * samples[k];
      s2 = s1;
      s1 = s;
    }
    const float power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // A full-scale sine sums to about n / 2 and the window halves that, so 4 / n brings it to 1.
    // Rounding can leave the power slightly below 0, which the square root must not see.
    const float magnitude = std::sqrt(std::max(power, 0.0F)) * 4.0F / n;
    // The floor keeps the logarithm finite in silence; its -180 dB is then clamped to level 0.
    const float db = 20.0F * std::log10(std::max(magnitude, 0.000000001F));
    levels[i] = std::clamp((db + 60.0F) / 60.0F, 0.0F, 1.0F);
  }
  return levels;
}

Picture draw_bars(std::span<const float> levels, const spec::Visualizer& settings) {
  const std::uint32_t w = std::clamp<std::uint32_t>(settings.width, 16, 3840);
  const std::uint32_t h = std::clamp<std::uint32_t>(settings.height, 8, 2160);
  Picture out;
  out.width = w;
  out.height = h;
  out.bytes.assign(std::size_t{w} * h * 4, 0);
  const float pitch = static_cast<float>(w) / static_cast<float>(std::max<std::size_t>(levels.size(), 1));
  const float half_gap = std::max(0.2F * pitch, 1.0F) * 0.5F;
  // The colour is 0xAABBGGRR, so its bytes from the lowest are red, green, blue, alpha.
  const std::uint8_t rgba[4] = {
      static_cast<std::uint8_t>(settings.color), static_cast<std::uint8_t>(settings.color >> 8),
      static_cast<std::uint8_t>(settings.color >> 16), static_cast<std::uint8_t>(settings.color >> 24)};
  for (std::size_t k = 0; k < levels.size(); ++k) {
    const std::size_t x0 = column(static_cast<float>(k) * pitch + half_gap);
    std::size_t x1 = column(static_cast<float>(k + 1) * pitch - half_gap);
    // A bar narrower than its gap still gets one column. With 64 bars on 16 columns the last would
    // start at 16, outside the picture, and is skipped.
    x1 = std::min<std::size_t>(std::max(x1, x0 + 1), w);
    if (x0 >= x1) continue;
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    const float level = std::isnan(levels[k]) ? 0.0F : std::clamp(levels[k], 0.0F, 1.0F);
    const std::uint32_t bh = std::min(std::max(static_cast<std::uint32_t>(level * static_cast<float>(h)), 2U), h);
    const std::uint32_t first = settings.mirror ? (h - bh) / 2 : h - bh;
    const std::uint32_t end = settings.mirror ? (h + bh) / 2 : h;
    for (std::uint32_t y = first; y < end; ++y) {
      auto* row = out.bytes.data() + std::size_t{y} * w * 4;
      for (std::size_t x = x0; x < x1; ++x) std::copy_n(rgba, 4, row + x * 4);
    }
  }
  return out;
}

}  // namespace corvalith::ziroraraz
