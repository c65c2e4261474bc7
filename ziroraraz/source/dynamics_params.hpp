// The gain computer settings of the four dynamics filters.
#pragma once

#include <cstdint>

#include "ziroraraz/graph/sound/audio_effect.hpp"

namespace corvalith::ziroraraz {

struct DynamicsParams {
  float threshold_db = -18;
  float slope = 0;  // the fraction of the level past the threshold that the filter takes away
  float makeup_gain = 1;
  friend bool operator==(const DynamicsParams&, const DynamicsParams&) = default;
};

[[nodiscard]] DynamicsParams dynamics_params(const AudioEffect& filter);

}  // namespace corvalith::ziroraraz
