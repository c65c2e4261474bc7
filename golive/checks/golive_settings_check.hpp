// The check of the advanced go-live settings against the destinations before
// they are saved: the first problem, named by its field's path in the document.
#pragma once

#include <expected>
#include <span>
#include <string>

#include "golive/golive_config.hpp"

namespace corvalith::golive {

// "slow_pct: 50 to 95 percent.", ... (without the "rules." prefix).
[[nodiscard]] std::expected<void, std::string> check_protection_rules(const Rules& rules);

[[nodiscard]] std::expected<void, std::string> check_golive_settings(const Advanced& advanced,
                                                                    std::span<const DestinationConfig> destinations);

}  // namespace corvalith::golive
