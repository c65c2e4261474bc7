// Loyalty points settings: what the points are called, what a viewer earns
// per interval of watching and for each kind of support; their check before
// they are stored, and the balance command a named currency gets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/declare.hpp"

namespace corvalith::core {

struct LoyaltyConfig {
  bool enabled = true;
  std::string name = "points";
  std::uint32_t per_interval = 10;
  std::uint32_t interval_min = 5;
  std::uint32_t follow_bonus = 50;
  std::uint32_t sub_bonus = 250;
  std::uint32_t tip_bonus = 100;
  std::uint32_t raid_bonus = 100;
  bool operator==(const LoyaltyConfig&) const = default;
};
CORVALITH_JSON_RECORD(LoyaltyConfig);

// What is wrong with loyalty settings, by field.
enum class LoyaltyProblem : std::uint8_t {
  NameLength,        // "name: call them something 1 to 20 characters long, like points."
  NameChars,         // "name: use letters, numbers, spaces, - and _ only."
  IntervalRange,     // "interval_min: must be between 1 and 120 minutes."
  PerIntervalRange,  // "per_interval: must be between 0 and 1,000,000."
  FollowBonusRange,  // "follow_bonus: ..."
  SubBonusRange,     // "sub_bonus: ..."
  TipBonusRange,     // "tip_bonus: ..."
  RaidBonusRange,    // "raid_bonus: ..."
};
[[nodiscard]] std::string_view to_text(LoyaltyProblem problem) noexcept;

// Nothing, or the first problem.
[[nodiscard]] std::optional<LoyaltyProblem> validate_loyalty_config(const LoyaltyConfig& config);

// "!gems" for points called "Gems"; nothing for "points" or a name with a space.
std::optional<std::string> points_command_alias(const LoyaltyConfig& config);

}  // namespace corvalith::core
