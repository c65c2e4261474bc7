// The loyalty points an audience event earns, and whose they are.
#pragma once

#include <cstdint>
#include <optional>

#include "core/model/event.hpp"
#include "core/audience/loyalty.hpp"

namespace corvalith::core {

inline constexpr std::uint64_t kMaxGiftBonus = 1'000'000;

struct LoyaltyBonus {
  std::optional<Actor> actor;  // none: nobody is credited
  std::uint64_t points = 0;
  bool operator==(const LoyaltyBonus&) const = default;
};

// Live events only. The points stand even when nobody may be credited: an
// anonymous person, one without a platform id, the broadcaster, or a bot.
LoyaltyBonus loyalty_event_bonus(const LoyaltyConfig& config, const Event& event);

}  // namespace corvalith::core
