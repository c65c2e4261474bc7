/*
 * Copies text through and replaces each character reference it recognises with its UTF-8 form.
 * decode_char_refs goes from one "&" to the next and hands each to decode_one, which appends the
 * decoded characters and returns the bytes it took, or returns 0 and leaves the output untouched.
 * Numbers pass through numeric_value, names through a binary search of a constant table. Decoded
 * output is not scanned again, so "&amp;lt;" becomes "&lt;" and no more.
 */
#include "base/text/html_refs.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/text/ascii.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::base {

namespace {

struct NamedRef {
  std::string_view name;
  char32_t first;
  char32_t second;  // 0 when the reference stands for one character
};

// Entries must stand in ascending byte order of name, because find_named searches by halving; one
// out of place could make lookups miss.
constexpr NamedRef kNamedRefs[] = {
#include "base/text/html_entities.inc"
};

// Numeric references to C1 controls mean the windows-1252 characters.
constexpr std::array<char32_t, 32> kC1 = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

const NamedRef* find_named(std::string_view name) {
  const auto* end = std::end(kNamedRefs);
  const auto* it = std::lower_bound(std::begin(kNamedRefs), end, name,
                                    [](const NamedRef& r, std::string_view n) { return r.name < n; });
  return it != end && it->name == name ? it : nullptr;
}

char32_t numeric_value(std::uint64_t v) {
  if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return base::kReplacementChar;
  if (v >= 0x80 && v <= 0x9F) return kC1[v - 0x80];
  return static_cast<char32_t>(v);
}

// Decodes the reference at `text[at]` ("&"); the bytes it took, 0 when none.
std::size_t decode_one(std::string_view text, std::size_t at, RefContext where, std::string& out) {
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '#') {
    ++i;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    const std::size_t digits_start = i;
    std::uint64_t v = 0;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) break;
      // Holding the value at 0x110000, one past the last code point, keeps a digit string of any
      // length from overflowing; numeric_value then turns it into U+FFFD.
      v = std::min<std::uint64_t>(v * (hex ? 16 : 10) + static_cast<std::uint64_t>(d), 0x110000);
    }
    if (i == digits_start) return 0;
    if (i < text.size() && text[i] == ';') ++i;
    base::append_utf8(out, numeric_value(v));
    return i - at;
  }

  std::size_t run = i;
  while (run < text.size() && is_ascii_alnum(text[run])) ++run;
  if (run == i) return 0;
  const std::string_view word = text.substr(i, run - i);
  const NamedRef* found = nullptr;
  std::size_t taken = 0;
  if (run < text.size() && text[run] == ';' && word.size() < 40) {
    std::string with_semicolon(word);
    with_semicolon.push_back(';');
    if ((found = find_named(with_semicolon))) taken = word.size() + 1;
  }
  if (!found) {
    // The longest name without ";" that starts the word.
    for (std::size_t len = std::min<std::size_t>(word.size(), 32); len > 0 && !found; --len) {
      // For "&notit;" in element content, lengths 5 and 4 miss and "not" hits with taken 3, which
      // leaves "it;" as ordinary text.
      if ((found = find_named(word.substr(0, len)))) taken = len;
    }
  }
  if (!found) return 0;
  const bool has_semicolon = text[i + taken - 1] == ';';
  // This keeps the parameter name in a URL such as "?a=1&copy=2", where "copy" is also a known
  // name. At the very end of the value the reference still decodes.
  if (where == RefContext::Attribute && !has_semicolon && i + taken < text.size() &&
      (text[i + taken] == '=' || is_ascii_alnum(text[i + taken]))) {
    return 0;
  }
  base::append_utf8(out, found->first);
  if (found->second != 0) base::append_utf8(out, found->second);
  return 1 + taken;
}

}  // namespace

std::string decode_char_refs(std::string_view text, RefContext where) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t amp = text.find('&', pos);
    if (amp == std::string_view::npos) break;
    out.append(text.substr(pos, amp - pos));
    if (const std::size_t n = decode_one(text, amp, where, out)) {
      pos = amp + n;
    } else {
      // Only the "&" itself is copied and the search resumes right behind it, so in "&&lt;" the
      // second one still decodes.
      out.push_back('&');
      pos = amp + 1;
    }
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace corvalith::base
