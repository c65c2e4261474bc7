/*
 * Reduces each kind of dynamics effect to a threshold, a slope and a linear make-up gain, with
 * fixed fallbacks for non-finite settings. Any other effect gets the defaults, whose slope of 0
 * changes no level.
 */
#include "ziroraraz/source/dynamics_params.hpp"

#include <algorithm>
#include <cmath>

namespace corvalith::ziroraraz {
namespace {

float or_default(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
float makeup(float db) { return std::isfinite(db) ? std::pow(10.0F, db / 20.0F) : 1.0F; }

}  // namespace

DynamicsParams dynamics_params(const AudioEffect& filter) {
  using namespace audio_effect;
  // A ratio of 4 gives 1 - 1/4 = 0.75; ratios below 1 count as 1 and give 0.
  auto compressor = [](const CompressorSettings& c) {
    return DynamicsParams{or_default(c.threshold_db, -18), std::isfinite(c.ratio) ? 1 - 1 / std::max(c.ratio, 1.0F) : 0,
                          makeup(c.output_gain_db)};
  };
  if (const auto* c = std::get_if<Compressor>(&filter)) return compressor(c->settings);
  if (const auto* c = std::get_if<KeyedCompressor>(&filter)) return compressor(c->settings);
  if (const auto* l = std::get_if<Limiter>(&filter)) return {or_default(l->threshold_db, -6), 1, 1};
  if (const auto* e = std::get_if<Expander>(&filter)) {
    // The slope is zero or negative here: a ratio of 2 gives -1.
    return {or_default(e->threshold_db, -40), std::isfinite(e->ratio) ? 1 - std::max(e->ratio, 1.0F) : 0,
            makeup(e->output_gain_db)};
  }
  if (const auto* u = std::get_if<UpwardCompressor>(&filter)) {
    const float r = std::isfinite(u->ratio) ? std::clamp(u->ratio, 0.0F, 1.0F) : 0.5F;
    return {or_default(u->threshold_db, -20), 1 - r, makeup(u->output_gain_db)};
  }
  return {};
}

}  // namespace corvalith::ziroraraz
