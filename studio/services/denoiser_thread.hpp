// The worker of one strong noise removal filter ("corvalith-denoise"): it makes the
// runtime, then cleans the filter's blocks in order and hands each back with its
// position, until the filter lets go. Nothing waits for it to end.
#pragma once

#include <cstdint>
#include <memory>

#include "studio/services/denoise_runtime.hpp"
#include "studio/services/denoise_shared.hpp"

namespace corvalith::studio {

inline constexpr const char* kDenoiseThreadName = "corvalith-denoise";

// The runtime's parameters for a strength.
[[nodiscard]] DenoiseRuntimeParams denoise_runtime_params(std::uint32_t strength);

void run_denoiser_thread(std::shared_ptr<DenoiseShared> shared, std::uint32_t strength,
                         const DenoiseRuntimeMaker& make_runtime);

}  // namespace corvalith::studio
