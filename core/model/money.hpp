// Amounts of money: whole minor units of one currency, never a float; how
// typed and scaled amounts become one, and how one is shown («$1,234.56»,
// «¥1,500», «1.234 KWD»). Also the counts in a platform's own unit («1,500 bits»).
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/declare.hpp"
#include "core/model/event_values.hpp"

namespace corvalith::core {

struct Money {
  std::int64_t minor = 0;  // in the currency's smallest unit (cents, yen, fils)
  std::string currency;    // ISO 4217 code
  bool operator==(const Money&) const = default;
};
CORVALITH_JSON_RECORD(Money);

namespace money_error {
struct BadCurrency {
  std::string code;  // trimmed and upper-cased
  bool operator==(const BadCurrency&) const = default;
};
struct BadAmount {
  std::string amount;  // as given, or the integer in decimal
  bool operator==(const BadAmount&) const = default;
};
}  // namespace money_error

struct MoneyError : std::variant<money_error::BadCurrency, money_error::BadAmount> {
  using variant::variant;
  using BadCurrency = money_error::BadCurrency;
  using BadAmount = money_error::BadAmount;
};

// The sign, the currency's symbol and the number («-$0.05»), or the number,
// a space and the code as stored for a currency without a symbol. Never fails.
std::string format_money(const Money& m);

// An amount with `scale` decimals (at most 6) in the currency's minor units,
// rounded half up; the code must be three ASCII letters (it is stored
// upper-cased) and is checked before the amount.
[[nodiscard]] std::expected<Money, MoneyError> money_from_units(std::int64_t amount, std::uint32_t scale,
                                                  std::string_view currency);

// "12.50": 1 to 15 digits, optionally "." and 1 to 6 more; no sign, no
// grouping. The amount is checked before the currency.
[[nodiscard]] std::expected<Money, MoneyError> money_from_decimal_text(std::string_view amount, std::string_view currency);

// For input that is already checked: the code's ASCII letters upper-cased.
Money money_with_code(std::int64_t minor, std::string_view code);

// «1,500 bits», «1 KICK», «3 coins».
std::string format_platform_value(const PlatformValue& v);
// "bit"/"bits", "KICK"/"KICKs", "jewel"/"jewels", or an other unit's own name.
std::string platform_unit_name(const PlatformValue& v, std::uint64_t count);

}  // namespace corvalith::core
