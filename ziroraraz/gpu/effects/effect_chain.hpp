// The sizes, insets and uniform values of an item's effect chain: how big each
// step's output is, how far the chain reaches past the item's own picture, and
// which entry point with which values each effect runs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "ziroraraz/gpu/effects/effect.hpp"

namespace corvalith::ziroraraz {

// The effects module's uniform, byte for byte (160 bytes).
struct EffectUniform {
  float size[2] = {0, 0};
  float out_size[2] = {0, 0};
  float pad = 0;
  float p[6] = {0, 0, 0, 0, 0, 0};
  float _pad = 0;
  float color[4] = {0, 0, 0, 0};
  float q[4] = {0, 0, 0, 0};
  float r[4] = {0, 0, 0, 0};
  float m[16] = {};  // four columns
};
static_assert(sizeof(EffectUniform) == 160);

struct Size2 {
  std::uint32_t width = 0, height = 0;
  friend bool operator==(const Size2&, const Size2&) = default;
};
struct Inset {
  std::uint32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Inset&, const Inset&) = default;
};

[[nodiscard]] std::uint32_t shadow_pad(const effects::Shadow& shadow);
// Unclamped (64-bit) output size, so a caller can refuse sizes past 16384.
[[nodiscard]] std::array<std::int64_t, 2> effect_output_size(const Effect& effect,
                                                             std::uint32_t width,
                                                             std::uint32_t height);
[[nodiscard]] Inset effect_chain_inset(std::span<const Effect> effects, std::uint32_t width,
                                       std::uint32_t height);
// The kinds that always work in linear light.
[[nodiscard]] bool linear_kind(const Effect& effect);
[[nodiscard]] float srgb_to_linear(float c);

// The pass of one effect: its entry point and uniform (size, out_size and pad are
// the caller's), and whether it reads the small-size blur or shadow.
struct EffectPass {
  std::string entry;
  EffectUniform uniform;
};
// `linear` says whether this effect works in linear light; `second` is the size of
// the second picture (mask), when there is one.
[[nodiscard]] EffectPass effect_pass(const Effect& effect, bool linear, Size2 input,
                                     std::optional<Size2> second);
[[nodiscard]] int lut_technique(const effects::ApplyLut& lut);
[[nodiscard]] std::array<float, 16> color_correction_matrix(const effects::ColorCorrection& cc);

}  // namespace corvalith::ziroraraz
