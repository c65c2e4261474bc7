/*
 * Overwrites secrets, names and pattern matches inside a raw byte buffer without changing its
 * size. A first pass hunts the known values at every byte offset, whatever surrounds them. Later
 * passes gather runs of printable text, once as UTF-8 and twice as UTF-16LE for even and odd
 * offsets, and hand them to the text redaction for their spans. Spans found in a UTF-16 run refer
 * to its UTF-8 conversion and are traced back to the units they came from. The passes share the
 * buffer, so a later one sees the stars of those before it.
 */
#include "core/support/redact_binary.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <unordered_map>
#include <vector>

#include "base/text/ascii.hpp"
#include "base/text/multi_match.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "core/support/redact.hpp"

namespace corvalith::core {
namespace {

constexpr std::uint8_t kStar = 0x2A;

// Characters from U+10000 up become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving D83D
// DE00 and, low byte first, 3D D8 00 DE.
std::string utf16le(std::string_view text) {
  std::string out;
  auto unit = [&](std::uint32_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  for (char32_t c : base::Utf8Chars{text}) {
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

bool ascii_letter(std::uint8_t b) noexcept { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }

// Unit by unit: equal, or two ASCII letters that differ only in case.
bool units_match(const std::uint8_t* at, std::string_view pattern) noexcept {
  for (std::size_t j = 0; j + 1 < pattern.size(); j += 2) {
    std::uint8_t lo = at[j], hi = at[j + 1];
    auto plo = static_cast<std::uint8_t>(pattern[j]), phi = static_cast<std::uint8_t>(pattern[j + 1]);
    if (lo == plo && hi == phi) continue;
    if (hi == 0 && phi == 0 && ascii_letter(lo) && ascii_letter(plo) && (lo | 0x20) == (plo | 0x20)) continue;
    return false;
  }
  return true;
}

// How a candidate is confirmed: Bytes is taken as found, Utf16Exact must equal the pattern byte
// for byte, and Utf16Folded allows ASCII letters in either case.
enum class Form : std::uint8_t { Bytes, Utf16Exact, Utf16Folded };

struct Use {
  std::size_t value;
  Form form;
  std::string pattern;  // the unfolded UTF-16 bytes, to check a candidate
};

// Every value is sought in one pass: single-byte occurrences ignoring ASCII
// case, and UTF-16LE occurrences as written or in its lower- or upper-case
// form, at every byte offset. Candidates are checked against the buffer as
// it was, so one value's overwrite never hides another value's occurrence.
void hunt_known_values(std::span<std::uint8_t> buffer, std::span<const std::string> values, bool single_byte) {
  std::vector<std::string> patterns;
  std::vector<std::vector<Use>> uses;
  std::unordered_map<std::string, std::size_t> index;
  // Patterns that fold to the same bytes share one matcher id with several uses. Folding works on
  // single bytes, so it also makes unrelated UTF-16 units equal: U+0141 (41 01) folds to 61 01,
  // which is U+0161. The checks against the unfolded pattern weed those out.
  auto add = [&](const std::string& bytes, Use use) {
    std::string folded = base::ascii_lower(bytes);
    auto [it, fresh] = index.try_emplace(folded, patterns.size());
    if (fresh) {
      patterns.push_back(folded);
      uses.emplace_back();
    }
    uses[it->second].push_back(std::move(use));
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string& v = values[i];
    if (v.empty()) continue;
    if (single_byte && v.size() <= buffer.size()) add(v, {i, Form::Bytes, {}});
    std::string exact = utf16le(v);
    if (exact.size() > buffer.size()) continue;
    add(exact, {i, Form::Utf16Exact, exact});
    for (const std::string& cased : {base::to_lower(v), base::to_upper(v)}) {
      std::string form = utf16le(cased);
      if (form.size() == exact.size() && form != exact) add(form, {i, Form::Utf16Folded, form});
    }
  }
  if (patterns.empty()) return;
  base::MultiMatcher matcher = base::build_multi_matcher(patterns, true);
  std::size_t longest = 0;
  for (const auto& p : patterns) longest = std::max(longest, p.size());

  struct Pending {
    std::size_t start, end;
    bool utf16;
  };
  std::deque<Pending> pending;
  auto apply = [&](const Pending& p) {
    if (p.utf16) {
      for (std::size_t j = p.start; j + 1 < p.end; j += 2) {
        buffer[j] = kStar;
        buffer[j + 1] = 0;
      }
    } else {
      std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(p.start), buffer.begin() + static_cast<std::ptrdiff_t>(p.end), kStar);
    }
  };
  // Two ends per value, one for single bytes and one shared by the UTF-16 forms, so a value's
  // accepted occurrences do not overlap within a group.
  std::vector<std::array<std::size_t, 2>> free_from(values.size(), {0, 0});
  const std::uint8_t* base = buffer.data();
  base::scan_multi(matcher, std::span<const std::uint8_t>(buffer.data(), buffer.size()), [&](std::size_t id, std::size_t end) {
    // Overwrite only what no later candidate can still read.
    while (!pending.empty() && pending.front().end + longest <= end) {
      apply(pending.front());
      pending.pop_front();
    }
    std::size_t start = end - matcher.lengths[id];
    for (const Use& use : uses[id]) {
      std::size_t group = use.form == Form::Bytes ? 0 : 1;
      if (start < free_from[use.value][group]) continue;
      if (use.form == Form::Utf16Exact &&
          !std::equal(use.pattern.begin(), use.pattern.end(), base + start,
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; })) {
        continue;
      }
      if (use.form == Form::Utf16Folded && !units_match(base + start, use.pattern)) continue;
      free_from[use.value][group] = end;
      pending.push_back({start, end, group == 1});
    }
  });
  for (const auto& p : pending) apply(p);
}

// Bytes of the printable character at i: tab, line feed, carriage return,
// U+0020 to U+007E, or a well-formed character from U+00A0 up; 0 for none.
std::size_t printable_utf8(std::string_view bytes, std::size_t i) noexcept {
  auto c = static_cast<unsigned char>(bytes[i]);
  if (c < 0x80) return (c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0x7E)) ? 1 : 0;
  auto step = base::decode_utf8(bytes, i);
  return (step.valid && step.scalar >= 0xA0) ? step.size : 0;
}

void overwrite_spans_utf8(std::span<std::uint8_t> buffer, std::size_t offset, std::string_view run,
                          const KnownValues& known) {
  for (const auto& s : find_redaction_spans(run, known)) {
    for (std::size_t k = s.start; k < s.end; ++k) {
      std::uint8_t& b = buffer[offset + k];
      // Line breaks survive, so the text keeps its lines.
      if (b != '\r' && b != '\n') b = kStar;
    }
  }
}

void utf8_runs(std::span<std::uint8_t> buffer, const KnownValues& known) {
  std::string_view bytes(reinterpret_cast<const char*>(buffer.data()), buffer.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t len = printable_utf8(bytes, i);
    if (len == 0) {
      ++i;
      continue;
    }
    std::size_t start = i;
    while (i < bytes.size() && (len = printable_utf8(bytes, i)) > 0) i += len;
    // The spans are found on a copy: the overwrite changes the bytes they
    // were found in.
    if (i - start > 5) overwrite_spans_utf8(buffer, start, std::string(bytes.substr(start, i - start)), known);
  }
}

// Reads bytes k and k + 1; the caller must make sure both exist.
std::uint32_t unit_at(std::span<const std::uint8_t> b, std::size_t k) noexcept {
  return std::uint32_t{b[k]} | (std::uint32_t{b[k + 1]} << 8);
}
constexpr bool high_surrogate(std::uint32_t u) noexcept { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool low_surrogate(std::uint32_t u) noexcept { return u >= 0xDC00 && u <= 0xDFFF; }
constexpr bool latin_printable(std::uint32_t u) noexcept {
  return u == '\t' || u == '\n' || u == '\r' || (u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0xFF);
}
constexpr bool other_bmp_text(std::uint32_t u) noexcept {
  // Surrogates are left to the pair check in utf16_runs, and private use characters end a run.
  return u > 0xFF && !high_surrogate(u) && !low_surrogate(u) && !(u >= 0xE000 && u <= 0xF8FF);
}

// Steps are whole units, so the alignment given by `first` holds throughout. A run starts only at
// a printable Latin-1 unit, which also guarantees that the inner loop moves on by at least one
// character.
void utf16_runs(std::span<std::uint8_t> buffer, std::size_t first, const KnownValues& known) {
  const std::size_t n = buffer.size();
  struct Char {
    std::size_t offset;
    std::uint8_t units;
  };
  std::vector<Char> chars;
  // Has one entry per byte of `text`, the index of its character in `chars`: "é" is one unit in
  // the buffer but two bytes in `text`, so two entries point to the same character.
  std::vector<std::uint32_t> char_of_byte;
  std::string text;
  std::size_t k = first;
  while (k + 1 < n) {
    std::uint32_t u = unit_at(buffer, k);
    if (!latin_printable(u)) {
      bool pair = high_surrogate(u) && k + 3 < n && low_surrogate(unit_at(buffer, k + 2));
      k += pair ? 4 : 2;
      continue;
    }
    chars.clear();
    char_of_byte.clear();
    text.clear();
    int wide = 0;  // characters beyond Latin-1 taken so far
    while (k + 1 < n) {
      std::uint32_t c = unit_at(buffer, k);
      std::uint8_t units = 1;
      if (latin_printable(c)) {
      } else if (other_bmp_text(c)) {
        // The 65th wider character ends the run with k still on it; the outer loop then steps over
        // it, since a run cannot start there.
        if (wide == 64) break;
        ++wide;
      } else if (high_surrogate(c) && k + 3 < n && low_surrogate(unit_at(buffer, k + 2))) {
        c = 0x10000 + ((c - 0xD800) << 10) + (unit_at(buffer, k + 2) - 0xDC00);
        if (c >= 0xF0000 || wide == 64) break;  // supplementary private use ends it
        ++wide;
        units = 2;
      } else {
        break;
      }
      std::size_t before = text.size();
      base::append_utf8(text, static_cast<char32_t>(c));
      char_of_byte.insert(char_of_byte.end(), text.size() - before, static_cast<std::uint32_t>(chars.size()));
      chars.push_back({k, units});
      k += 2u * units;
    }
    // Runs of up to five UTF-8 bytes are not searched; known values that short were already sought
    // by hunt_known_values.
    if (text.size() <= 5) continue;
    for (const auto& s : find_redaction_spans(text, known)) {
      std::uint32_t last = UINT32_MAX;
      for (std::size_t b = s.start; b < s.end; ++b) {
        std::uint32_t ci = char_of_byte[b];
        if (ci == last) continue;
        last = ci;
        const Char& ch = chars[ci];
        // A surrogate pair becomes two star units, so no half of a pair is left behind.
        for (std::uint8_t j = 0; j < ch.units; ++j) {
          std::size_t at = ch.offset + 2u * j;
          std::uint32_t was = unit_at(buffer, at);
          if (was == '\r' || was == '\n') continue;
          buffer[at] = kStar;
          buffer[at + 1] = 0;
        }
      }
    }
  }
}

}  // namespace

// No minimum length applies here; an empty value is skipped and changes nothing.
void redact_utf16_occurrences(std::span<std::uint8_t> buffer, std::string_view value) {
  std::string v(value);
  hunt_known_values(buffer, std::span<const std::string>(&v, 1), false);
}

void redact_binary_in_place(std::span<std::uint8_t> buffer, std::span<const std::string> secrets,
                            std::span<const std::string> user_names) {
  std::vector<std::string> values;
  // The limits of 4 and 3 bytes match those in prepare_known_values; keep them in step.
  for (const auto& s : secrets) {
    if (s.size() >= 4) values.push_back(s);
  }
  for (const auto& n : user_names) {
    if (n.size() >= 3) values.push_back(n);
  }
  // Comes first, while the buffer still holds the values in full: stars written by a run search
  // could cut into one and hide it from this search.
  hunt_known_values(buffer, values, true);
  KnownValues known = prepare_known_values(secrets, user_names);
  utf8_runs(buffer, known);
  utf16_runs(buffer, 0, known);
  // Offset 1 catches UTF-16 text that begins on an odd byte.
  utf16_runs(buffer, 1, known);
}

}  // namespace corvalith::core
