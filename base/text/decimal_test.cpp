/*
 * Checks reading and writing decimals against tables of exact results. The reading cases sit on
 * both ends of the 64-bit range and on malformed signs and spaces; the writing cases cover each
 * place the decimal point can fall, as well as zeros, infinities and NaN.
 */
#include "base/text/decimal.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace corvalith::base {
namespace {

TEST(ParseSignedDecimal, SignDigitsAndRange) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> want;
  };
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"+50", 50},
      {"-3", -3},
      {"007", 7},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"\xD9\xA3", std::nullopt},  // an Arabic-Indic three is not an ASCII digit
  };
  for (const auto& c : cases) EXPECT_EQ(parse_signed_decimal(c.text), c.want) << c.text;
}

TEST(PlainDecimal, ShortestWithoutExponent) {
  struct Case {
    double x;
    std::string_view want;
  };
  const Case cases[] = {
      {0.25, "0.25"},
      {-0.2, "-0.2"},
      {86400, "86400"},
      {1e21, "1000000000000000000000"},
      {1.5e-7, "0.00000015"},
      {0.1, "0.1"},
      {123456789012345678901.0, "123456789012345680000"},  // the shortest digits, not the exact value
      {-9223372036854775809.0, "-9223372036854776000"},
      {0.0, "0"},
      {-0.0, "-0"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  // Texts are compared, not numbers, so "-0" is told from "0" and NaN can be checked though it
  // equals nothing.
  for (const auto& c : cases) EXPECT_EQ(plain_decimal(c.x), c.want) << c.want;
  // The smallest double has the shortest form 5e-324: one digit and exponent -324 put the point at
  // -323, hence 323 zeros before the 5.
  EXPECT_EQ(plain_decimal(std::numeric_limits<double>::denorm_min()), "0." + std::string(323, '0') + "5");
}

}  // namespace
}  // namespace corvalith::base
