// The live watch's switch and thresholds: the `watch` member of the show
// settings. A threshold of 0 turns its watch off.
#pragma once

#include <cstdint>

#include "base/json/declare.hpp"

namespace corvalith::core {

struct LiveWatchConfig {
  bool on = true;
  std::uint32_t mic_silent_s = 120;
  std::uint32_t camera_black_s = 10;
  std::uint32_t camera_frozen_s = 30;
  std::uint32_t destination_down_s = 30;
  bool operator==(const LiveWatchConfig&) const = default;
};
CORVALITH_JSON_RECORD(LiveWatchConfig);

}  // namespace corvalith::core
