/*
 * Builds amounts from typed or scaled input and turns them into display text, in integer
 * arithmetic throughout. Decimal text is reduced to an integer and a count of decimals and then
 * goes through money_from_units, which checks the code, rescales to the currency's minor units and
 * refuses overflow. Formatting splits whole and fraction by the same currency_minor_units count,
 * so both directions agree on the scale.
 */
#include "core/model/money.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/json/form.hpp"
#include "base/text/ascii.hpp"
#include "base/text/whitespace.hpp"
#include "core/model/currency.hpp"
#include "core/text/number_words.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;

CORVALITH_JSON_RECORD_FORM(Money, "Money", json::field("minor", &Money::minor),
                           json::field("currency", &Money::currency))

namespace {

struct Symbol {
  std::string_view code;
  std::string_view symbol;
};
constexpr Symbol kSymbols[] = {{"INR", "₹"}, {"USD", "$"}, {"EUR", "€"}, {"GBP", "£"},  {"JPY", "¥"}, {"BRL", "R$"},
                               {"AUD", "A$"}, {"CAD", "C$"}, {"KRW", "₩"}, {"TRY", "₺"}, {"PHP", "₱"}};

std::string_view symbol_of(std::string_view code) {
  for (const auto& s : kSymbols) {
    if (s.code == code) return s.symbol;
  }
  return {};
}

// Exact up to n = 19; beyond that the product wraps around.
std::uint64_t pow10(std::uint32_t n) {
  std::uint64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// True for an empty string, so the caller has to check for emptiness itself.
bool is_digits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string format_money(const Money& m) {
  const std::uint32_t d = currency_minor_units(m.currency);
  const bool negative = m.minor < 0;
  // Unsigned negation keeps the most negative amount exact.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(m.minor) : static_cast<std::uint64_t>(m.minor);
  std::string number;
  if (d == 0) {
    number = format_thousands_unsigned(magnitude);
  } else {
    const std::uint64_t e = pow10(d);
    number = format_thousands_unsigned(magnitude / e);
    // Padding to d digits keeps the place value: -5 USD has whole 0 and fraction 5, shown as
    // "-$0.05". A zero fraction is dropped, so 100000 USD is "$1,000".
    if (const std::uint64_t fraction = magnitude % e; fraction != 0) number += fmt::format(".{:0{}}", fraction, d);
  }
  const std::string_view sign = negative ? "-" : "";
  // The symbol match is case-sensitive, so a code stored as "usd" takes the form with the code
  // after the number.
  if (const auto symbol = symbol_of(m.currency); !symbol.empty()) return fmt::format("{}{}{}", sign, symbol, number);
  return fmt::format("{}{} {}", sign, number, m.currency);
}

std::expected<Money, MoneyError> money_from_units(std::int64_t amount, std::uint32_t scale,
                                                  std::string_view currency) {
  std::string code = base::ascii_upper(base::trim(currency));
  const bool letters = code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  if (!letters) return std::unexpected(MoneyError{money_error::BadCurrency{std::move(code)}});
  const auto bad_amount = [&] { return std::unexpected(MoneyError{money_error::BadAmount{std::to_string(amount)}}); };
  // The bound on scale keeps the divisor below at 1,000,000 or less, and refusing negatives keeps
  // the remainder from going below zero, which the rounding relies on.
  if (scale > 6 || amount < 0) return bad_amount();
  const std::uint32_t d = currency_minor_units(code);
  std::int64_t minor = 0;
  if (d < scale) {
    const auto divisor = static_cast<std::int64_t>(pow10(scale - d));
    const std::int64_t remainder = amount % divisor;
    // Rounds half up: 12345 at scale 3 in USD has divisor 10, quotient 1234 and remainder 5, and 2
    // * 5 >= 10 makes it 1235. The remainder is under 1,000,000, so doubling it cannot overflow.
    minor = amount / divisor + (2 * remainder >= divisor ? 1 : 0);
  } else {
    const auto factor = static_cast<std::int64_t>(pow10(d - scale));
    // Equal scales come here too, with a factor of 1. INT64_MAX in USD therefore passes at scale 2
    // but is refused at scale 0, where the factor is 100.
    if (__builtin_mul_overflow(amount, factor, &minor)) return bad_amount();
  }
  return Money{minor, std::move(code)};
}

std::expected<Money, MoneyError> money_from_decimal_text(std::string_view amount, std::string_view currency) {
  const auto bad = [&] { return std::unexpected(MoneyError{money_error::BadAmount{std::string(amount)}}); };
  const std::string_view text = base::trim(amount);
  const auto dot = text.find('.');
  // Without a dot the length is npos, which takes the whole text.
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  if (whole.empty() || whole.size() > 15 || fraction.size() > 6 || !is_digits(whole) || !is_digits(fraction))
    return bad();
  // The fraction is empty both for "12" and for "12."; only the second is refused.
  if (dot != std::string_view::npos && fraction.empty()) return bad();
  // At most 21 digits: read with room to spare, then bound to 64 bits.
  unsigned __int128 n = 0;
  for (char c : whole) n = n * 10 + static_cast<unsigned>(c - '0');
  for (char c : fraction) n = n * 10 + static_cast<unsigned>(c - '0');
  // The length checks alone let 999999999999999.999999 through, whose 21 digits do not fit 64
  // bits.
  if (n > static_cast<unsigned __int128>(INT64_MAX)) return bad();
  // The dot lives on only as the scale: "12.50" goes on as 1250 with scale 2.
  return money_from_units(static_cast<std::int64_t>(n), static_cast<std::uint32_t>(fraction.size()), currency);
}

Money money_with_code(std::int64_t minor, std::string_view code) { return Money{minor, base::ascii_upper(code)}; }

std::string platform_unit_name(const PlatformValue& v, std::uint64_t count) {
  const bool one = count == 1;
  switch (v.unit.kind) {
    case ValueUnit::Kind::Bits: return one ? "bit" : "bits";
    case ValueUnit::Kind::Kicks: return one ? "KICK" : "KICKs";
    case ValueUnit::Kind::Jewels: return one ? "jewel" : "jewels";
    case ValueUnit::Kind::Other: break;
  }
  // The name is used unchanged for a count of one too, giving "1 coins".
  return v.unit.other;
}

std::string format_platform_value(const PlatformValue& v) {
  return fmt::format("{} {}", format_thousands_unsigned(v.amount), platform_unit_name(v, v.amount));
}

}  // namespace corvalith::core
