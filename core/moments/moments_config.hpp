// Big-moment settings: the thresholds at which a tip, a gift, a raid or a
// burst of chat is a moment worth a marker, a clip or a sound; their check
// before they are stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"

namespace corvalith::core {

struct MomentsConfig {
  std::int64_t big_tip = 500;  // major units of the main currency
  std::uint64_t big_gift_value = 500;
  std::uint32_t big_sub_gift = 5;
  std::uint32_t raid_viewers = 1;
  bool first_chatters = true;
  std::string sound = "chime";
  std::uint8_t volume = 70;
  bool markers = true;
  std::uint32_t spike_factor = 3;  // times the usual chat speed
  std::uint32_t spike_min = 15;    // messages
  bool twitch_markers = false;
  bool youtube_chapters = false;
  bool operator==(const MomentsConfig&) const = default;
};
CORVALITH_JSON_RECORD(MomentsConfig);

[[nodiscard]] std::optional<std::string> validate_moments_config(const MomentsConfig& config);

}  // namespace corvalith::core
