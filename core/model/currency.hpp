// Currencies: their decimal places, totals kept per currency code, and a
// rough value in US cents so that tips in different currencies can be added
// up and ranked together.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/money.hpp"

namespace corvalith::core {

// 0, 2 or 3. Only exact upper-case codes are known; any other text has 2.
std::uint32_t currency_minor_units(std::string_view code) noexcept;

// The whole money amount: minor units over ten to the currency's places.
double major_amount(const Money& m) noexcept;

struct CurrencyTotal {
  std::string currency;
  std::int64_t minor = 0;
  bool operator==(const CurrencyTotal&) const = default;
};
// One entry per exact code ("usd" and "USD" are two), in order of first use.
using CurrencyTotals = std::vector<CurrencyTotal>;

// Adds with saturation; the entry's new total.
std::int64_t add_currency_total(CurrencyTotals& totals, const Money& m);

// Roughly the amount's worth in US cents, truncated toward zero.
__int128 approx_usd_cents(std::int64_t minor, std::string_view code) noexcept;

}  // namespace corvalith::core
