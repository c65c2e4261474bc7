// The amount a test alert may be given in place of its sample's: viewers of
// a raid, months of a subscription, gifts of a batch, the size of a platform
// gift, or money in major units of the sample's currency.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/model/event.hpp"

namespace corvalith::core {

inline constexpr double kMaxTestAmount = 1'000'000'000;
inline constexpr std::uint32_t kMaxTestMonths = 1'200;

enum class TestAmountProblem : std::uint8_t {
  OutOfRange,  // "amount: must be a number above 0 and up to 1,000,000,000."
  NoAmount,    // "amount: this kind of alert has no amount."
};
[[nodiscard]] std::string_view to_text(TestAmountProblem problem) noexcept;

// The event with the amount put in, or why it can't take one.
[[nodiscard]] std::optional<TestAmountProblem> apply_test_amount(Event& event, double amount);

}  // namespace corvalith::core
