#include "base/text/whitespace.hpp"

#include "base/text/utf8.hpp"

namespace corvalith::base {

namespace {

bool is_continuation(char b) noexcept {
  return (static_cast<unsigned char>(b) & 0xC0) == 0x80;
}

// Byte length of the white-space character that ends text, or 0. The last
// character starts at the nearest byte that is not a continuation byte; a lead
// byte is never taken by the character before it, so this agrees with
// decoding forwards.
std::size_t trailing_white_space_size(std::string_view text) noexcept {
  const std::size_t end = text.size();
  std::size_t start = end;
  while (start > 0 && end - start < 4) {
    --start;
    if (!is_continuation(text[start])) break;
  }
  if (start == end || is_continuation(text[start])) return 0;
  const Utf8Step step = decode_utf8(text, start);
  if (!step.valid || start + step.size != end || !is_white_space(step.scalar)) return 0;
  return step.size;
}

}  // namespace

std::string_view trim_start(std::string_view text) noexcept {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Utf8Step step = decode_utf8(text, pos);
    if (!step.valid || !is_white_space(step.scalar)) break;
    pos += step.size;
  }
  return text.substr(pos);
}

std::string_view trim_end(std::string_view text) noexcept {
  while (const std::size_t n = trailing_white_space_size(text)) {
    text.remove_suffix(n);
  }
  return text;
}

std::string_view trim(std::string_view text) noexcept { return trim_end(trim_start(text)); }

}  // namespace corvalith::base
