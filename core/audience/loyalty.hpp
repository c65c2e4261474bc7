// Loyalty points settings: what the points are called, what a viewer earns
// per interval of watching and for each kind of support; their check before
// they are stored, and the balance command a named currency gets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// Nothing, or the first problem as "field: ..." text.
[[nodiscard]] std::optional<std::string> validate_loyalty_config(const LoyaltyConfig& config);

// "!gems" for points called "Gems"; nothing for "points" or a name with a space.
std::optional<std::string> points_command_alias(const LoyaltyConfig& config);

}  // namespace corvalith::core
