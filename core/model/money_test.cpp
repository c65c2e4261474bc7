/*
 * Checks how money is formatted, parsed, scaled and carried in JSON, and how platform amounts are
 * worded. Formatting and parsing run through tables of input and expected text. Parsing goes
 * through read, which flattens a result or an error to one line, so successes and failures can
 * share a table. The scaling tests compare amounts and errors as values instead.
 */
#include "core/model/money.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "base/json/json.hpp"

namespace corvalith::core {
namespace {

namespace json = ::corvalith::json;

TEST(Money, Formats) {
  struct Case {
    std::int64_t minor;
    std::string_view currency;
    std::string_view want;
  };
  // The rows cover currencies with three decimals (KWD) and with none (JPY), one without a symbol
  // (CHF), and codes shown just as stored. The smallest int64 is there because negating it as a
  // signed number would overflow.
  const Case cases[] = {
      {123456, "USD", "$1,234.56"},
      {100000, "USD", "$1,000"},
      {1050, "USD", "$10.50"},
      {-5, "USD", "-$0.05"},
      {0, "USD", "$0"},
      {1500, "JPY", "¥1,500"},
      {1234, "KWD", "1.234 KWD"},
      {1001, "KWD", "1.001 KWD"},
      {1050, "CHF", "10.50 CHF"},
      {500, "usd", "5 usd"},
      {250, "", "2.50 "},
      {123456789, "INR", "₹1,234,567.89"},
      {std::numeric_limits<std::int64_t>::min(), "USD", "-$92,233,720,368,547,758.08"},
      {std::numeric_limits<std::int64_t>::max(), "KRW", "₩9,223,372,036,854,775,807"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_money(Money{c.minor, std::string(c.currency)}), c.want) << c.minor;
}

// The quoted part is what the error itself carries: a code trimmed and upper-cased, an amount as
// given, with its outer spaces.
std::string read(std::string_view amount, std::string_view currency) {
  auto m = money_from_decimal_text(amount, currency);
  if (m) return std::to_string(m->minor) + " " + m->currency;
  if (auto* c = std::get_if<money_error::BadCurrency>(&m.error())) return "bad currency «" + c->code + "»";
  return "bad amount «" + std::get<money_error::BadAmount>(m.error()).amount + "»";
}

TEST(Money, FromDecimalText) {
  struct Case {
    std::string_view amount;
    std::string_view currency;
    std::string_view want;
  };
  // The digits of 9223372036854.775807 are exactly INT64_MAX, so they pass the 64-bit bound;
  // dividing by 10,000 leaves 5807, over half, and the result rounds up to 922337203685478. The
  // row with "x" and "us" has both parts wrong and reports the amount, which is checked first.
  const Case cases[] = {
      {"12.345", "USD", "1235 USD"},
      {"12.344", "USD", "1234 USD"},
      {"1500.5", "JPY", "1501 JPY"},
      {"1500.4", "JPY", "1500 JPY"},
      {"12", "KWD", "12000 KWD"},
      {" 12.50 ", " usd ", "1250 USD"},
      {"0.000001", "EUR", "0 EUR"},
      {"9223372036854.775807", "USD", "922337203685478 USD"},
      {"999999999999999.999999", "USD", "bad amount «999999999999999.999999»"},
      {"10", "us", "bad currency «US»"},
      {"10", "usdx", "bad currency «USDX»"},
      {"10", "U$D", "bad currency «U$D»"},
      {"x", "us", "bad amount «x»"},
      {"12.", "USD", "bad amount «12.»"},
      {".5", "USD", "bad amount «.5»"},
      {"-3", "USD", "bad amount «-3»"},
      {"+3", "USD", "bad amount «+3»"},
      {"1,000", "USD", "bad amount «1,000»"},
      {"1 000", "USD", "bad amount «1 000»"},
      {"12.3456789", "USD", "bad amount «12.3456789»"},
      {"1234567890123456", "USD", "bad amount «1234567890123456»"},
      {"", "USD", "bad amount «»"},
      {" 1.2.3 ", "USD", "bad amount « 1.2.3 »"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.amount, c.currency), c.want) << c.amount;
}

TEST(Money, FromUnits) {
  EXPECT_EQ(money_from_units(5, 7, "USD").error(), MoneyError{money_error::BadAmount{"5"}});
  EXPECT_EQ(money_from_units(-1, 2, "USD").error(), MoneyError{money_error::BadAmount{"-1"}});
  // Two decimals are missing, so the amount is multiplied by 100 and overflows.
  EXPECT_EQ(money_from_units(9223372036854775807, 0, "USD").error(),
            MoneyError{money_error::BadAmount{"9223372036854775807"}});
  // Code, scale and amount are all wrong here, and the code is the one reported because it is
  // checked first.
  EXPECT_EQ(money_from_units(-1, 9, "xx").error(), MoneyError{money_error::BadCurrency{"XX"}});
  // 12.5 yen has quotient 12 and remainder 5 of 10, and the half goes up to 13.
  EXPECT_EQ(*money_from_units(125, 1, "JPY"), (Money{13, "JPY"}));
  EXPECT_EQ(*money_from_units(9223372036854775807, 2, "USD"), (Money{9223372036854775807, "USD"}));
  // Nothing is checked on this path: the negative amount and the four-character code are both
  // kept.
  EXPECT_EQ(money_with_code(-7, "eur1"), (Money{-7, "EUR1"}));
}

TEST(Money, JsonForm) {
  // The unknown key "x" is skipped, and the output follows the declared field order, not the order
  // read.
  EXPECT_EQ(json::to_text(*json::from_text<Money>(R"({"currency":"EUR","minor":500,"x":1})")),
            R"({"minor":500,"currency":"EUR"})");
  // An array is read by position, so the next check, with the two values swapped, fails on the
  // types.
  EXPECT_EQ(json::to_text(*json::from_text<Money>(R"([500,"JPY"])")), R"({"minor":500,"currency":"JPY"})");
  EXPECT_FALSE(json::from_text<Money>(R"(["JPY",500])"));
  EXPECT_FALSE(json::from_text<Money>(R"({"minor":12.5,"currency":"EUR"})"));
  // The number is one past INT64_MAX.
  EXPECT_EQ(json::to_text(json::from_text<Money>(R"({"minor":9223372036854775808,"currency":"EUR"})").error()),
            "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 28");
  EXPECT_EQ(json::to_text(json::from_text<Money>(R"({"minor":1})").error()), "missing field `currency` at line 1 column 11");
}

TEST(Money, PlatformValues) {
  using K = ValueUnit::Kind;
  struct Case {
    K kind;
    std::string_view other;
    std::uint64_t amount;
    std::string_view want;
  };
  // Only a count of exactly one takes the singular, so zero reads "0 jewels".
  const Case cases[] = {
      {K::Bits, "", 1, "1 bit"},       {K::Bits, "", 1500, "1,500 bits"}, {K::Kicks, "", 1, "1 KICK"},
      {K::Kicks, "", 2, "2 KICKs"},    {K::Jewels, "", 0, "0 jewels"},    {K::Jewels, "", 1, "1 jewel"},
      {K::Other, "coins", 3, "3 coins"}, {K::Other, "coins", 1, "1 coins"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_platform_value(PlatformValue{ValueUnit{c.kind, std::string(c.other)}, c.amount}), c.want);
}

}  // namespace
}  // namespace corvalith::core
