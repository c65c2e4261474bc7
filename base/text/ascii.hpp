// ASCII-only case folding. Names compared "ignoring case" fold A-Z and a-z
// only; every other byte, including all of UTF-8 beyond ASCII, compares as is.
#pragma once

#include <compare>
#include <string>
#include <string_view>

namespace corvalith::base {

constexpr char ascii_lower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char ascii_upper(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool is_ascii_digit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_letter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_alnum(char c) noexcept { return is_ascii_letter(c) || is_ascii_digit(c); }

// The value of a hexadecimal digit of either case, or -1.
constexpr int hex_digit_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool is_hex_digit(char c) noexcept { return hex_digit_value(c) >= 0; }
// The digits digests and tokens are written in: 0-9 and a-f only.
constexpr bool is_lower_hex_digit(char c) noexcept { return is_ascii_digit(c) || (c >= 'a' && c <= 'f'); }

[[nodiscard]] std::string ascii_lower(std::string_view text);
[[nodiscard]] std::string ascii_upper(std::string_view text);

// Same length in bytes and equal once ASCII letters are folded.
[[nodiscard]] bool eq_ignore_ascii_case(std::string_view a, std::string_view b) noexcept;

// Byte order (unsigned) of the two texts with ASCII letters folded to lower
// case; a proper prefix orders first.
[[nodiscard]] std::strong_ordering cmp_ignore_ascii_case(std::string_view a, std::string_view b) noexcept;

[[nodiscard]] bool is_ascii(std::string_view text) noexcept;

// One digit or more, and nothing else (no sign, no space).
[[nodiscard]] bool is_ascii_digits(std::string_view text) noexcept;

}  // namespace corvalith::base
