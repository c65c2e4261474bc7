// The strong noise removal as the media engine builds it: one plug-in per filter,
// each with its own worker thread, registered once per process as the engine's
// factory of the strong noise removal.
#pragma once

#include <cstdint>
#include <optional>

#include "studio/services/denoise_plugin.hpp"
#include "studio/services/denoise_runtime.hpp"
#include "ziroraraz/audio/effects/effect_processor.hpp"

namespace corvalith::studio {

// Starts the worker over fresh shared state and makes its plug-in; nothing when
// the thread can't be started.
[[nodiscard]] std::optional<Plugin> make_denoise_plugin(std::uint32_t strength, DenoiseRuntimeMaker make_runtime);

// The plug-in as the engine's processor (owned by the caller), or null.
[[nodiscard]] ziroraraz::EffectProcessorPtr create_denoiser(std::uint32_t strength, DenoiseRuntimeMaker make_runtime);
[[nodiscard]] ziroraraz::EffectProcessorPtr create_denoiser(std::uint32_t strength);

// Registers create_denoiser with the media engine; later calls do nothing.
void install_denoiser_factory();

}  // namespace corvalith::studio
