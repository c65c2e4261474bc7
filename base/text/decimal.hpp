// Decimal numbers as text: whole numbers typed in chat ("+50", "-3"), and
// numbers written for people.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvalith::base {

// ASCII digits after at most one "+" or "-"; none when anything else is in
// the text, when there are no digits, or when the value leaves 64 bits.
[[nodiscard]] std::optional<std::int64_t> parse_signed_decimal(std::string_view text) noexcept;

// The shortest decimal digits of a finite, positive value that read back to
// it: value = digits * 10^exponent, with no trailing zero unless the digits
// are one "0".
struct ShortestDigits {
  char digits[24];
  int length = 0;
  int exponent = 0;
};
[[nodiscard]] ShortestDigits shortest_digits(double v) noexcept;
[[nodiscard]] ShortestDigits shortest_digits(float v) noexcept;

// The shortest decimal that reads back to the same value, never with an
// exponent, whole numbers without a fraction: "0.25", "-0.2", "86400",
// "1000000000000000000000". Negative zero keeps its sign ("-0"), as it reads
// back; NaN is "NaN" and the infinities "inf" and "-inf".
[[nodiscard]] std::string plain_decimal(double x);

}  // namespace corvalith::base
