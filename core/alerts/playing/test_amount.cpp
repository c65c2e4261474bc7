/*
 * Writes a requested amount into the number that an event's kind carries, changing the event in
 * place. The range is checked before the kind, and both refusals leave the event as it was. Counts
 * and money share one rounding helper that holds the result within bounds, with 1 as the lowest.
 */
#include "core/alerts/playing/test_amount.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/model/currency.hpp"

namespace corvalith::core {

namespace {

// The bounds are compared as doubles before the cast, because converting a double that does not
// fit T is undefined. With a low of 1, 0.4 rounds to 0 and comes back as 1.
template <class T>
T rounded_within(double amount, T low, T high) {
  const double r = std::round(amount);  // halves away from zero
  if (r <= static_cast<double>(low)) return low;
  if (r >= static_cast<double>(high)) return high;
  return static_cast<T>(r);
}

// The code is put in capitals before its decimals are looked up. For "jpy" the scale is 1, so
// 750.5 becomes 751 minor units.
void set_money(Money& money, double amount) {
  for (char& c : money.currency) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const double scale = std::pow(10.0, currency_minor_units(money.currency));
  money.minor = rounded_within<std::int64_t>(amount * scale, 1, std::numeric_limits<std::int64_t>::max() / 2);
}

}  // namespace

std::string_view to_text(TestAmountProblem problem) noexcept {
  switch (problem) {
    case TestAmountProblem::OutOfRange: return "amount: must be a number above 0 and up to 1,000,000,000.";
    case TestAmountProblem::NoAmount: return "amount: this kind of alert has no amount.";
  }
  return "amount: this kind of alert has no amount.";
}

std::optional<TestAmountProblem> apply_test_amount(Event& event, double amount) {
  // NaN makes both comparisons false, so it needs the isfinite test to be refused.
  if (!std::isfinite(amount) || amount <= 0 || amount > kMaxTestAmount) return TestAmountProblem::OutOfRange;
  constexpr auto kMaxCount = std::numeric_limits<std::uint32_t>::max();
  if (auto* raid = std::get_if<kind::Raid>(&event.kind)) {
    raid->viewers = rounded_within<std::uint32_t>(amount, 1, kMaxCount);
  } else if (auto* sub = std::get_if<kind::Subscription>(&event.kind)) {
    sub->months = rounded_within<std::uint32_t>(amount, 1, kMaxTestMonths);
  } else if (auto* batch = std::get_if<kind::GiftBatch>(&event.kind)) {
    batch->count = rounded_within<std::uint32_t>(amount, 1, kMaxCount);
  } else if (auto* gift = std::get_if<kind::PlatformGift>(&event.kind)) {
    gift->value.amount = rounded_within<std::uint64_t>(amount, 1, kMaxCount);
  } else if (auto* paid = std::get_if<kind::PaidMessage>(&event.kind)) {
    set_money(paid->money, amount);
  } else if (auto* tip = std::get_if<kind::Tip>(&event.kind)) {
    set_money(tip->money, amount);
  } else {
    return TestAmountProblem::NoAmount;
  }
  return std::nullopt;
}

}  // namespace corvalith::core
