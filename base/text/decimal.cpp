#include "base/text/decimal.hpp"

#include <charconv>
#include <cmath>

namespace corvalith::base {
namespace {

template <class F>
ShortestDigits shortest(F v) noexcept {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  ShortestDigits d;
  const char* p = buf;
  const char* end = r.ptr;
  int fraction = 0;
  bool after_point = false;
  for (; p < end && *p != 'e'; ++p) {
    if (*p == '.') {
      after_point = true;
      continue;
    }
    d.digits[d.length++] = *p;
    if (after_point) ++fraction;
  }
  int e = 0;
  if (p < end) std::from_chars(p + 1 + (p[1] == '+'), end, e);
  d.exponent = e - fraction;
  // Trailing zeros of the digits move into the exponent (to_chars never writes
  // them in shortest scientific form, but a whole "0" stays one digit).
  while (d.length > 1 && d.digits[d.length - 1] == '0') {
    --d.length;
    ++d.exponent;
  }
  return d;
}

}  // namespace

ShortestDigits shortest_digits(double v) noexcept { return shortest(v); }
ShortestDigits shortest_digits(float v) noexcept { return shortest(v); }


std::optional<std::int64_t> parse_signed_decimal(std::string_view s) noexcept {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  // Negative values are built downwards so that the smallest one reads too.
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, negative ? -(c - '0') : (c - '0'), &v)) {
      return std::nullopt;
    }
  }
  return v;
}

std::string plain_decimal(double x) {
  if (std::isnan(x)) return "NaN";
  std::string out;
  if (std::signbit(x)) out += '-';
  if (std::isinf(x)) return out + "inf";
  if (x == 0) return out + "0";
  const ShortestDigits d = shortest_digits(std::fabs(x));
  const int point = d.length + d.exponent;  // digits before the decimal point
  if (d.exponent >= 0) {
    out.append(d.digits, d.length);
    out.append(static_cast<std::size_t>(d.exponent), '0');
  } else if (point > 0) {
    out.append(d.digits, point);
    out += '.';
    out.append(d.digits + point, d.length - point);
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out.append(d.digits, d.length);
  }
  return out;
}

}  // namespace corvalith::base
