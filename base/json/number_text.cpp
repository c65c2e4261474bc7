#include "base/json/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "base/text/decimal.hpp"

namespace corvalith::json {
namespace {

// The layout rules of the shortest-float writer: plain notation while the
// number stays within `max_digits` digits left of the point and not more than
// `min_exp` zeros right of it, else scientific.
template <class F>
void append_float(std::string& out, F v, int max_digits, int min_kk) {
  if (std::signbit(v)) out += '-';
  if (v == 0) {
    out += "0.0";
    return;
  }
  const base::ShortestDigits d = base::shortest_digits(std::fabs(v));
  const int length = d.length;
  const int k = d.exponent;
  const int kk = length + k;  // 10^(kk-1) <= v < 10^kk
  if (0 <= k && kk <= max_digits) {
    out.append(d.digits, length);
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (0 < kk && kk <= max_digits) {
    out.append(d.digits, kk);
    out += '.';
    out.append(d.digits + kk, length - kk);
  } else if (min_kk < kk && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out.append(d.digits, length);
  } else {
    out += d.digits[0];
    if (length > 1) {
      out += '.';
      out.append(d.digits + 1, length - 1);
    }
    out += 'e';
    append_i64(out, kk - 1);
  }
}

}  // namespace

void append_f64(std::string& out, double v) { append_float(out, v, 16, -5); }

void append_f32(std::string& out, float v) { append_float(out, v, 13, -6); }

void append_u64(std::string& out, std::uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void append_i64(std::string& out, std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

}  // namespace corvalith::json
