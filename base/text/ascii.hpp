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

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

// Same length in bytes and equal once ASCII letters are folded.
bool eq_ignore_ascii_case(std::string_view a, std::string_view b) noexcept;

// Byte order (unsigned) of the two texts with ASCII letters folded to lower
// case; a proper prefix orders first.
std::strong_ordering cmp_ignore_ascii_case(std::string_view a, std::string_view b) noexcept;

bool is_ascii(std::string_view text) noexcept;

}  // namespace corvalith::base
