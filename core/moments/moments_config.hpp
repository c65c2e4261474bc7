// Big-moment settings: the thresholds at which a tip, a gift, a raid or a
// burst of chat is a moment worth a marker, a clip or a sound; their check
// before they are stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// What is wrong with big-moment settings, by field.
enum class MomentsProblem : std::uint8_t {
  BigTip,       // "big_tip: 0 to 100,000,000."
  TooBig,       // "big_gift_value: that number is too big."
  Sound,        // "sound: use chime, coin, bell or none."
  Volume,       // "volume: 0 to 100."
  SpikeFactor,  // "spike_factor: 2 to 10 times the usual speed."
  SpikeMin,     // "spike_min: 5 to 500 messages."
};
[[nodiscard]] std::string_view to_text(MomentsProblem problem) noexcept;

[[nodiscard]] std::optional<MomentsProblem> validate_moments_config(const MomentsConfig& config);

}  // namespace corvalith::core
