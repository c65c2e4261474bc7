// The level-driven effects of a unit: noise gate, compressor (and its keyed and
// limiter forms), expander and upward compressor. All stereo-linked: one level from
// both channels, one gain on both.
#pragma once

#include <optional>
#include <span>

#include "ziroraraz/audio/effects/effect_unit.hpp"
#include "ziroraraz/source/dynamics_params.hpp"

namespace corvalith::ziroraraz {


void gate_block(EffectUnit& unit, std::span<float> left, std::span<float> right,
                const audio_effect::NoiseGate& settings);
void compress_block(EffectUnit& unit, std::span<float> left, std::span<float> right, float attack_ms,
                    float release_ms, std::optional<Sidechain> sidechain);
void expand_block(EffectUnit& unit, std::span<float> left, std::span<float> right, bool upward, float attack_ms,
                  float release_ms, float knee_db, bool rms_detector);

}  // namespace corvalith::ziroraraz
