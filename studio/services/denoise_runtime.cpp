/*
 * Turns a strength into an attenuation limit and supplies the runtime maker used by default, which
 * fails with fixed text.
 */
#include "studio/services/denoise_runtime.hpp"

#include <algorithm>

namespace corvalith::studio {

float attenuation_limit_db(std::uint32_t strength) {
  const double s = std::clamp<std::uint32_t>(strength, 1, 100);
  // The double keeps tenths: 51 gives 30 + 1/10 = 30.1.
  const double db = s <= 50 ? (6 * s) / 10 : 30 + (s - 50) / 10;
  return static_cast<float>(std::min(db, 35.0));
}

std::expected<DenoiseRuntimePtr, std::string> make_builtin_denoise_runtime(const DenoiseRuntimeParams&) {
  return std::unexpected(std::string("no neural network runtime in this build"));
}

}  // namespace corvalith::studio
