/*
 * Checks decimal places, saturating totals and the rough US cent values against small tables of
 * worked amounts.
 */
#include <gtest/gtest.h>

#include "core/model/currency.hpp"

namespace corvalith::core {
namespace {

TEST(Currency, DecimalPlaces) {
  struct Case { std::string_view code; std::uint32_t want; };
  const Case kCases[] = {{"JPY", 0}, {"jpy", 2}, {"KWD", 3}, {"EURO", 2}, {"", 2}, {"USD", 2}, {"BIF", 0}, {"LYD", 3}};
  for (const auto& c : kCases) EXPECT_EQ(currency_minor_units(c.code), c.want) << c.code;
  EXPECT_DOUBLE_EQ(major_amount({1999, "USD"}), 19.99);
  // Codes are matched by exact case, so "jpy" falls back to two places and 700 becomes 7.0.
  EXPECT_DOUBLE_EQ(major_amount({700, "jpy"}), 7.0);
}

TEST(Currency, TotalsSaturateAndKeepCodesApart) {
  CurrencyTotals t;
  EXPECT_EQ(add_currency_total(t, {INT64_MAX, "USD"}), INT64_MAX);
  EXPECT_EQ(add_currency_total(t, {1, "USD"}), INT64_MAX);
  EXPECT_EQ(add_currency_total(t, {5, "usd"}), 5);
  EXPECT_EQ(add_currency_total(t, {INT64_MIN, "EUR"}), INT64_MIN);
  EXPECT_EQ(add_currency_total(t, {-1, "EUR"}), INT64_MIN);
  // Comparing the whole vector also fixes the order of first use.
  EXPECT_EQ(t, (CurrencyTotals{{"USD", INT64_MAX}, {"usd", 5}, {"EUR", INT64_MIN}}));
}

TEST(Currency, ApproximateUsCents) {
  struct Case { std::int64_t minor; std::string_view code; std::int64_t want; };
  // XYZ and USDT have no rate and count as dollars; -99 EUR is -106.92 cents, cut toward zero to
  // -106.
  const Case kCases[] = {
      {1234, "USD", 1234}, {1000, "JPY", 650}, {50000, "INR", 590}, {99, "EUR", 106}, {-99, "EUR", -106},
      {250, "XYZ", 250},   {10, "XAF", 1},      {999, "USDT", 999}, {1000, "KWD", 325},
  };
  for (const auto& c : kCases) EXPECT_EQ(approx_usd_cents(c.minor, c.code), c.want) << c.code;
}

}  // namespace
}  // namespace corvalith::core
