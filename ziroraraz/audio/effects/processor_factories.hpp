// The process-wide hooks through which the background effects worker builds outside
// processors: the strong noise removal's model runner (installed by the Studio), the
// VST factory and the light noise removal's denoising model. Each is installed once
// and only read afterwards; the audio thread asks only whether one is there.
#pragma once

#include <cstdint>
#include <functional>

#include "ziroraraz/audio/effects/effect_processor.hpp"
#include "ziroraraz/rnnoise/noise_suppressor.hpp"

namespace corvalith::ziroraraz {

inline constexpr std::uint32_t kNoiseModelRate = 48'000;

// (strength 1 to 100, mix rate) → the processor, or null when it can't be built.
using StrongNoiseRemovalFactory = std::function<EffectProcessorPtr(std::uint32_t strength, std::uint32_t rate)>;
// (VST slot number, mix rate) → the processor, or null.
using VstFactory = std::function<EffectProcessorPtr(std::uint32_t slot, std::uint32_t rate)>;

void install_strong_noise_removal_factory(StrongNoiseRemovalFactory factory);
void install_vst_factory(VstFactory factory);
// The model the light noise removal's denoiser runs; without one the light noise
// removal uses the built-in reducer at every rate.
void install_denoise_model(DenoiseModelFactory factory);

[[nodiscard]] bool strong_noise_removal_factory_installed();
[[nodiscard]] bool vst_factory_installed();
[[nodiscard]] bool denoise_model_installed();

// Whether a unit for these settings at this rate wants an outside processor.
[[nodiscard]] bool needs_processor(const AudioEffect& settings, std::uint32_t rate);

// The background worker's build of one processor; null when this kind gets none or
// the build failed.
[[nodiscard]] EffectProcessorPtr build_effect_processor(const AudioEffect& settings, std::uint32_t rate);

}  // namespace corvalith::ziroraraz
