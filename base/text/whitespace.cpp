/*
 * Walks text one decoded step at a time and asks is_white_space or is_control about each scalar.
 * Ill-formed steps count as neither, so trimming stops at them and the rewriting functions copy
 * their bytes. The trims only narrow the view, while the rewriting functions build a new string.
 */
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
  // A UTF-8 sequence has at most four bytes, so the search back stops there even in a long run of
  // continuation bytes.
  while (start > 0 && end - start < 4) {
    --start;
    if (!is_continuation(text[start])) break;
  }
  if (start == end || is_continuation(text[start])) return 0;
  const Utf8Step step = decode_utf8(text, start);
  // The step must end exactly at the end of the text. For C2 A0 80 it covers two of three bytes,
  // so the stray 80 is last and nothing is trimmed.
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

std::vector<std::string_view> split_white_space(std::string_view text) {
  return split_where(text, [](char32_t c) { return is_white_space(c); });
}

std::string controls_to_spaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const Utf8Chars chars(text);
  for (auto it = chars.begin(); it != chars.end(); ++it) {
    if (it.valid() && is_control(*it)) {
      out.push_back(' ');
    } else {
      out.append(text.substr(it.offset(), it.size()));
    }
  }
  return out;
}

std::string collapse_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool gap = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto step = decode_utf8(text, pos);
    if (step.valid && is_white_space(step.scalar)) {
      // Only notes the run; the space is written before the next character. A leading run finds
      // out empty and a trailing run has no next character, so neither leaves a space.
      gap = !out.empty();
    } else {
      if (gap) out.push_back(' ');
      gap = false;
      out.append(text.substr(pos, step.size));
    }
    pos += step.size;
  }
  return out;
}

bool has_control(std::string_view text) noexcept {
  // Needs no validity check: an ill-formed step yields kReplacementChar, which is no control
  // character.
  for (char32_t c : Utf8Chars{text}) {
    if (is_control(c)) return true;
  }
  return false;
}

}  // namespace corvalith::base
