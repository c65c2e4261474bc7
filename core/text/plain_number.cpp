#include "core/text/plain_number.hpp"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace corvalith::core {

std::string plain_decimal(double x) {
  if (!std::isfinite(x)) return fmt::format("{}", x);
  if (x == 0) return "0";  // also -0
  std::string s = fmt::format("{}", x);
  const auto e = s.find('e');
  if (e == std::string::npos) return s;
  // Move the decimal point of the shortest digits by the exponent.
  const bool negative = s.front() == '-';
  std::string digits;
  long point = -1;
  for (std::size_t k = negative ? 1 : 0; k < e; ++k) {
    if (s[k] == '.') {
      point = static_cast<long>(digits.size());
    } else {
      digits += s[k];
    }
  }
  if (point < 0) point = static_cast<long>(digits.size());
  point += std::strtol(s.c_str() + e + 1, nullptr, 10);
  std::string out = negative ? "-" : "";
  const auto n = static_cast<long>(digits.size());
  if (point <= 0) {
    out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (point >= n) {
    out += digits + std::string(static_cast<std::size_t>(point - n), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

}  // namespace corvalith::core
