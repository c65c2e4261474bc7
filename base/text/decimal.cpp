#include "base/text/decimal.hpp"

namespace corvalith::base {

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

}  // namespace corvalith::base
