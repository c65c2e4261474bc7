/*
 * Works out how many decimal places a currency code has, and builds on that to turn minor units
 * into whole amounts and into rough US cents. Both conversions ask currency_minor_units, so moving
 * a code between the two lists rescales them together. Running totals don't use the places: they
 * are found by a plain search for the same code.
 */
#include "core/model/currency.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "base/saturating.hpp"

namespace corvalith::core {

namespace {

constexpr std::array<std::string_view, 16> kNoDecimals = {"JPY", "KRW", "VND", "CLP", "ISK", "UGX", "XAF", "XOF",
                                                          "PYG", "RWF", "KMF", "GNF", "VUV", "XPF", "DJF", "BIF"};
constexpr std::array<std::string_view, 7> kThreeDecimals = {"BHD", "KWD", "OMR", "JOD", "TND", "IQD", "LYD"};

// Thousandths of a US cent per whole unit.
constexpr std::array<std::pair<std::string_view, std::int64_t>, 33> kUsdRates = {{
    {"USD", 100'000}, {"EUR", 108'000}, {"GBP", 127'000}, {"CHF", 113'000}, {"CAD", 72'000},
    {"AUD", 65'000},  {"NZD", 60'000},  {"SGD", 74'000},  {"HKD", 12'800},  {"INR", 1'180},
    {"JPY", 650},     {"KRW", 72},      {"CNY", 13'800},  {"TWD", 3'100},   {"BRL", 17'500},
    {"MXN", 5'000},   {"PHP", 1'720},   {"TRY", 2'900},   {"PLN", 24'500},  {"SEK", 9'200},
    {"NOK", 9'100},   {"DKK", 14'500},  {"ZAR", 5'500},   {"SAR", 26'700},  {"AED", 27'200},
    {"VND", 4},       {"IDR", 6},       {"CLP", 105},     {"ISK", 720},     {"BHD", 265'000},
    {"KWD", 325'000}, {"OMR", 260'000}, {"JOD", 141'000},
}};

template <std::size_t N>
bool in(const std::array<std::string_view, N>& list, std::string_view s) {
  for (std::string_view x : list) {
    if (x == s) return true;
  }
  return false;
}

}  // namespace

std::uint32_t currency_minor_units(std::string_view code) noexcept {
  if (code.size() != 3) return 2;
  if (in(kNoDecimals, code)) return 0;
  if (in(kThreeDecimals, code)) return 3;
  return 2;
}

double major_amount(const Money& m) noexcept {
  return static_cast<double>(m.minor) / std::pow(10.0, currency_minor_units(m.currency));
}

std::int64_t add_currency_total(CurrencyTotals& totals, const Money& m) {
  for (auto& t : totals) {
    if (t.currency == m.currency) {
      t.minor = base::add_saturating(t.minor, m.minor);
      return t.minor;
    }
  }
  // The first amount of a code is stored as it is; saturation only matters once something is added
  // to it.
  totals.push_back({m.currency, m.minor});
  return m.minor;
}

__int128 approx_usd_cents(std::int64_t minor, std::string_view code) noexcept {
  const std::uint32_t places = currency_minor_units(code);
  std::int64_t rate = 0;
  bool found = false;
  for (const auto& [c, r] : kUsdRates) {
    if (c == code) {
      rate = r;
      found = true;
      break;
    }
  }
  // A code without a rate counts as one US dollar per whole unit, or as a tenth of a cent if it
  // has no decimals: 10 XAF give 10 * 100 / 1000 = 1 cent.
  if (!found) rate = code.size() != 3 ? 100'000 : (places > 0 ? 100'000 : 100);
  // 1000 undoes the rate's thousandths, and each decimal place adds a factor of ten: 99 EUR cents
  // give 99 * 108000 / 100000 = 106. The product is formed in 128 bits because it can exceed 64.
  __int128 scale = 1000;
  for (std::uint32_t i = 0; i < places; ++i) scale *= 10;
  return static_cast<__int128>(minor) * rate / scale;
}

}  // namespace corvalith::core
