// The reasons go-live gives when an encode would not fit the computer: one
// for a new encode, one for a destination's live quality change.
#pragma once

#include <string_view>

namespace corvalith::golive {

[[nodiscard]] constexpr std::string_view encode_budget_exceeded_text() noexcept {
  return "Exceeds your computer's encode budget.";
}
[[nodiscard]] constexpr std::string_view quality_over_encode_limit_text() noexcept {
  return "This quality would exceed your computer's encode limit.";
}

}  // namespace corvalith::golive
