/*
 * Decodes, checks, repairs and encodes UTF-8 on top of one multibyte decoder. Every walk over a
 * text advances by the size that decoder reports, for ill-formed input too, so counting, cutting
 * and repairing agree on where characters begin. ascii_run_end lets validation and counting skip
 * plain stretches without decoding them. Encoding goes through append_utf8, which writes U+FFFD
 * for values that are no scalar.
 */
#include "base/text/utf8.hpp"

#include <cstring>

namespace corvalith::base {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// End of the run of ASCII bytes that starts at pos; chat text is mostly
// ASCII, so this looks at eight bytes at a time.
std::size_t ascii_run_end(std::string_view text, std::size_t pos) noexcept {
  const std::size_t size = text.size();
  while (pos + 8 <= size) {
    // Copied with memcpy because the position need not be aligned for a 64-bit read. The mask
    // tests the top bit of all eight bytes at once, whatever the byte order; the loop below then
    // finds the exact end.
    std::uint64_t word;
    std::memcpy(&word, text.data() + pos, 8);
    if (word & 0x8080808080808080ULL) break;
    pos += 8;
  }
  while (pos < size && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
  return pos;
}

// Length of the longest well-formed prefix.
std::size_t valid_prefix_size(std::string_view text) noexcept {
  std::size_t pos = 0;
  while (true) {
    pos = ascii_run_end(text, pos);
    if (pos >= text.size()) return pos;
    const Utf8Step step = decode_utf8(text, pos);
    if (!step.valid) return pos;
    pos += step.size;
  }
}

}  // namespace

Utf8Step detail::decode_utf8_multibyte(std::string_view text, std::size_t pos) noexcept {
  // Size 0 marks the end of the text; before the end a step takes at least one byte, so loops
  // always advance.
  if (pos >= text.size()) return {};
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
  const std::size_t left = text.size() - pos;
  const unsigned lead = p[0];
  if (lead < 0x80) return {lead, 1, true};

  // The ranges of the second byte rule out overlong forms, surrogates and
  // values above U+10FFFF; later bytes are plain continuation bytes.
  std::uint32_t trail;
  char32_t value;
  unsigned lo = 0x80;
  unsigned hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2;
    value = lead & 0x0F;
    // A second byte below 0xA0 would encode a value under U+0800, which has a shorter form.
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail = 3;
    value = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return {kReplacementChar, 1, false};
  }

  for (std::uint32_t i = 1; i <= trail; ++i) {
    // A text cut short yields one replacement for the bytes present: E2 82 at the end gives size
    // 2.
    if (i >= left) return {kReplacementChar, i, false};
    const unsigned b = p[i];
    // The offending byte is not consumed, as it may start a character. ED A0 80 fails at A0 with
    // size 1, then A0 and 80 fail alone, so it reads as three U+FFFD.
    if (b < lo || b > hi) return {kReplacementChar, i, false};
    // The narrowed range applies to the second byte only.
    lo = 0x80;
    hi = 0xBF;
    // Each trailing byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (b & 0x3F);
  }
  return {value, trail + 1, true};
}

bool valid_utf8(std::string_view text) noexcept {
  return valid_prefix_size(text) == text.size();
}

std::string to_valid_utf8(std::string_view text) {
  std::size_t pos = valid_prefix_size(text);
  std::string out;
  // A replacement takes three bytes and may stand for a single one, so the result can outgrow the
  // input; the string then grows by itself.
  out.reserve(text.size() + 2);
  out.append(text.substr(0, pos));
  while (pos < text.size()) {
    const Utf8Step step = decode_utf8(text, pos);
    if (step.valid) {
      out.append(text.substr(pos, step.size));
    } else {
      out.append(kReplacementUtf8);
    }
    pos += step.size;
  }
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c >= 0xD800 && c <= 0xDFFF) {
    out.append(kReplacementUtf8);
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c <= 0x10FFFF) {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.append(kReplacementUtf8);
  }
}

std::string chars_to_text(std::span<const char32_t> chars) {
  std::string out;
  out.reserve(chars.size());
  for (const char32_t c : chars) append_utf8(out, c);
  return out;
}

std::u32string text_to_chars(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (const char32_t c : Utf8Chars{text}) out.push_back(c);
  return out;
}

std::size_t count_chars(std::string_view text) noexcept {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t run_end = ascii_run_end(text, pos);
    count += run_end - pos;
    pos = run_end;
    if (pos >= text.size()) break;
    // An ill-formed subpart counts as one character, like the U+FFFD that would replace it.
    pos += decode_utf8(text, pos).size;
    ++count;
  }
  return count;
}

std::string_view take_chars(std::string_view text, std::size_t n) noexcept {
  std::size_t pos = 0;
  while (n > 0 && pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
    } else {
      pos += decode_utf8(text, pos).size;
    }
    --n;
  }
  // The position stands on a character boundary and never passes the end, so substr cannot throw
  // here.
  return text.substr(0, pos);
}

}  // namespace corvalith::base
