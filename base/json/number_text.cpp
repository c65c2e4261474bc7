#include "base/json/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace corvalith::json {
namespace {

// Shortest round-trip digits and the decimal exponent: v = digits * 10^exp.
struct Decimal {
  char digits[24];
  int length = 0;
  int exp = 0;
};

template <class F>
Decimal shortest(F v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  Decimal d;
  const char* p = buf;
  const char* end = r.ptr;
  int frac = 0;
  bool after_point = false;
  for (; p < end && *p != 'e'; ++p) {
    if (*p == '.') {
      after_point = true;
      continue;
    }
    d.digits[d.length++] = *p;
    if (after_point) ++frac;
  }
  int e = 0;
  if (p < end) std::from_chars(p + 1 + (p[1] == '+'), end, e);
  d.exp = e - frac;
  // Trailing zeros of the digits move into the exponent (to_chars never writes
  // them in shortest scientific form, but a whole "0" stays one digit).
  while (d.length > 1 && d.digits[d.length - 1] == '0') {
    --d.length;
    ++d.exp;
  }
  return d;
}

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
  const Decimal d = shortest(std::fabs(v));
  const int length = d.length;
  const int k = d.exp;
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

std::string float_display(double v) {
  if (std::isnan(v)) return "NaN";
  std::string out;
  if (std::signbit(v)) out += '-';
  if (std::isinf(v)) return out + "inf";
  if (v == 0) return out + "0";
  const Decimal d = shortest(std::fabs(v));
  const int kk = d.length + d.exp;
  if (d.exp >= 0) {
    out.append(d.digits, d.length);
    out.append(static_cast<std::size_t>(d.exp), '0');
  } else if (kk > 0) {
    out.append(d.digits, kk);
    out += '.';
    out.append(d.digits + kk, d.length - kk);
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out.append(d.digits, d.length);
  }
  return out;
}

}  // namespace corvalith::json
