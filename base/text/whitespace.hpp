// White space (the Unicode White_Space property), control characters, and
// trimming. Trimming returns views into the argument and leaves ill-formed
// bytes in place: they are not white space.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/text/utf8.hpp"

namespace corvalith::base {

// The White_Space property. The set has been stable for many Unicode
// versions, and a test holds it against ICU's table.
constexpr bool is_white_space(char32_t c) noexcept {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  switch (c) {
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Below 32, or 127 to 159.
constexpr bool is_control(char32_t c) noexcept {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

[[nodiscard]] std::string_view trim(std::string_view text) noexcept;
[[nodiscard]] std::string_view trim_start(std::string_view text) noexcept;
[[nodiscard]] std::string_view trim_end(std::string_view text) noexcept;

// The pieces of `text` between runs of the characters `is_separator` takes,
// as views into it. Ill-formed bytes are never separators.
template <class IsSeparator>
std::vector<std::string_view> split_where(std::string_view text, IsSeparator is_separator) {
  std::vector<std::string_view> out;
  std::size_t start = std::string_view::npos;
  const Utf8Chars chars(text);
  for (auto it = chars.begin(); it != chars.end(); ++it) {
    if (it.valid() && is_separator(*it)) {
      if (start != std::string_view::npos) out.push_back(text.substr(start, it.offset() - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = it.offset();
    }
  }
  if (start != std::string_view::npos) out.push_back(text.substr(start));
  return out;
}

// The pieces between runs of white space: «  a b\u3000c » gives «a», «b», «c».
[[nodiscard]] std::vector<std::string_view> split_white_space(std::string_view text);

// The text with every control character (below) turned into one space; other
// characters, ill-formed bytes included, are copied unchanged.
[[nodiscard]] std::string controls_to_spaces(std::string_view text);

// One-line form of a text: every run of white space becomes one space, none
// left at either end. "  a \t b\u00A0c  " gives "a b c"; white space only
// gives "". Other characters, ill-formed bytes included, are copied unchanged.
[[nodiscard]] std::string collapse_white_space(std::string_view text);

// Whether any character of the text is a control character.
[[nodiscard]] bool has_control(std::string_view text) noexcept;

}  // namespace corvalith::base
