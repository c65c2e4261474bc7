/*
 * Whole-text forms of the header's single-character folding and tests. The two comparisons fold
 * one byte at a time through ascii_lower(char) and build no folded copy, so nothing in them
 * allocates.
 */
#include "base/text/ascii.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace corvalith::base {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

bool eq_ignore_ascii_case(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

std::strong_ordering cmp_ignore_ascii_case(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compared as unsigned: 0xC3 is 195 and sorts after 'z' (122), where a signed char would make
    // it negative and put it first.
    const auto x = static_cast<unsigned char>(ascii_lower(a[i]));
    const auto y = static_cast<unsigned char>(ascii_lower(b[i]));
    if (x != y) return x <=> y;
  }
  return a.size() <=> b.size();
}

bool is_ascii_digits(std::string_view text) noexcept {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return is_ascii_digit(c); });
}

bool is_ascii(std::string_view text) noexcept {
  std::size_t pos = 0;
  for (; pos + 8 <= text.size(); pos += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + pos, 8);
    // The mask keeps the top bit of each of the eight bytes, so the machine's byte order doesn't
    // matter.
    if (word & 0x8080808080808080ULL) return false;
  }
  // The last 0 to 7 bytes: a text of 100 leaves 4 after twelve words.
  for (; pos < text.size(); ++pos) {
    if (static_cast<unsigned char>(text[pos]) >= 0x80) return false;
  }
  return true;
}

}  // namespace corvalith::base
