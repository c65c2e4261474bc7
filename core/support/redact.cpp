/*
 * Finds the stretches of a text that must be hidden and replaces each with a label. Known values
 * are first compiled into matchers, for exact search and for lowered names; a search then adds
 * their spans and the pattern spans to one list. If the text has percent-escapes, a decoded copy
 * is searched too and its spans are mapped back to the original offsets. The list is merged only
 * at the end, and writing the labels relies on the sorted, disjoint result.
 */
#include "core/support/redact.hpp"

#include <algorithm>
#include <unordered_map>

#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"

namespace corvalith::core {
namespace {

// Bytes of a multi-byte character are not word bytes, so such a character next to a name counts as
// a boundary.
constexpr bool is_word_byte(char c) noexcept {
  return base::is_ascii_alnum(c) || c == '_';
}

template <class T>
void push_unique(std::vector<T>& list, const T& v) {
  if (std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
}

// Occurrences of each pattern, left to right, a pattern not overlapping
// itself; `accept(id, start, end)` is asked for each.
template <class Accept>
void each_occurrence(const base::MultiMatcher& m, std::string_view text, Accept&& accept) {
  // One entry per pattern: the end of its last reported occurrence. For "aa" in "aaaa" the ends 2,
  // 3 and 4 arrive; the occurrence starting at 1 is below free_from 2 and is skipped, leaving 0 to
  // 2 and 2 to 4.
  std::vector<std::size_t> free_from(m.lengths.size(), 0);
  base::scan_multi(m, text, [&](std::size_t id, std::size_t end) {
    std::size_t start = end - m.lengths[id];
    if (start < free_from[id]) return;
    free_from[id] = end;
    accept(id, start, end);
  });
}

// The byte range of the character that holds byte `at`, as the decoder
// splits the text.
std::pair<std::size_t, std::size_t> char_range(std::string_view text, std::size_t at) {
  // A character has at most four bytes, so its start lies at most three back. The farthest start
  // is tried first, and the first decoded step that reaches past `at` is the one holding it.
  for (std::size_t back = std::min<std::size_t>(3, at);; --back) {
    std::size_t p = at - back;
    auto step = base::decode_utf8(text, p);
    if (p + step.size > at) return {p, p + step.size};
    if (back == 0) break;
  }
  return {at, at + 1};
}

// Sorting puts the longer of two spans with the same start first, so a contained span is dropped
// and the outer one keeps its kind and brackets. A partial overlap such as 0 to 5 and 3 to 8
// becomes 0 to 8, takes the lower kind and loses its brackets. Spans that only touch stay
// separate.
void merge_spans(std::vector<RedactionSpan>& spans) {
  std::erase_if(spans, [](const RedactionSpan& s) { return s.start >= s.end; });
  std::sort(spans.begin(), spans.end(), [](const RedactionSpan& a, const RedactionSpan& b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.end != b.end) return a.end > b.end;
    return a.kind < b.kind;
  });
  std::vector<RedactionSpan> out;
  out.reserve(spans.size());
  for (const auto& s : spans) {
    if (!out.empty() && s.start < out.back().end) {
      auto& last = out.back();
      if (s.end > last.end) {
        last.end = s.end;
        last.kind = std::min(last.kind, s.kind);
        last.bracketed = false;
      }
      continue;
    }
    out.push_back(s);
  }
  spans = std::move(out);
}

// A "%" followed by two hexadecimal digits that stand for a printable byte.
bool has_escape(std::string_view text) {
  for (std::size_t at = text.find('%'); at != std::string_view::npos && at + 2 < text.size();
       at = text.find('%', at + 1)) {
    int hi = base::hex_digit_value(text[at + 1]), lo = base::hex_digit_value(text[at + 2]);
    if (hi >= 0 && lo >= 0 && hi * 16 + lo >= 0x20 && hi * 16 + lo <= 0x7E) return true;
  }
  return false;
}

std::string_view label(RedactionKind kind) {
  switch (kind) {
    case RedactionKind::Generic: return "[REDACTED]";
    case RedactionKind::Email: return "[REDACTED_EMAIL]";
    case RedactionKind::Ip: return "[REDACTED_IP]";
    case RedactionKind::User: return "[REDACTED_USER]";
  }
  return "[REDACTED]";
}

}  // namespace

std::string lower_each_char(std::string_view text, bool& same_sizes) {
  same_sizes = true;
  std::string out;
  out.reserve(text.size());
  std::unordered_map<char32_t, std::string> seen;
  for (std::size_t pos = 0; pos < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
      out.push_back(base::ascii_lower(static_cast<char>(c)));
      ++pos;
      continue;
    }
    auto step = base::decode_utf8(text, pos);
    std::string_view bytes = text.substr(pos, step.size);
    pos += step.size;
    if (!step.valid) {
      out.append(bytes);
      continue;
    }
    // Each distinct character is lowered once per call. Lowering it alone means its neighbours
    // cannot influence the result, so a name and a text holding it lower alike.
    auto [it, fresh] = seen.try_emplace(step.scalar);
    if (fresh) it->second = base::to_lower(bytes);
    if (it->second.size() != bytes.size()) same_sizes = false;
    out.append(it->second);
  }
  return out;
}

KnownValues prepare_known_values(std::span<const std::string> secrets, std::span<const std::string> user_names) {
  KnownValues k;
  for (const auto& s : secrets) {
    if (s.size() >= 4) push_unique(k.secrets, s);
  }
  for (const auto& n : user_names) {
    if (n.size() >= 3) push_unique(k.names, n);
  }
  std::vector<std::string> exact = k.secrets, exact_all = k.secrets, lowered;
  // Matcher ids are positions in the pattern list, so a pattern added to a list needs its kind
  // added at the same position.
  k.exact_kinds.assign(exact.size(), RedactionKind::Generic);
  k.exact_all_kinds = k.exact_kinds;
  for (const auto& n : k.names) {
    bool same = true;
    std::string low = lower_each_char(n, same);
    bool stable = low.size() == n.size() && !low.empty();
    k.lowered_names.push_back(stable ? low : std::string());
    // A name that is also a secret is already sought as the secret.
    bool secret = std::find(k.secrets.begin(), k.secrets.end(), n) != k.secrets.end();
    if (!secret) {
      exact_all.push_back(n);
      k.exact_all_kinds.push_back(RedactionKind::User);
      if (!stable) {
        exact.push_back(n);
        k.exact_kinds.push_back(RedactionKind::User);
      }
    }
    // Names that differ only in case, such as "Anna" and "anna", share one lowered pattern.
    if (stable) push_unique(lowered, low);
  }
  k.exact = base::build_multi_matcher(exact, false);
  k.exact_all = base::build_multi_matcher(exact_all, false);
  k.lowered = base::build_multi_matcher(lowered, false);
  return k;
}

void collect_known_value_spans(std::string_view text, const KnownValues& known, std::vector<RedactionSpan>& spans) {
  if (text.empty()) return;
  bool same_sizes = true;
  bool stable = true;
  std::string low;
  if (!known.lowered.lengths.empty()) {
    low = lower_each_char(text, same_sizes);
    stable = low.size() == text.size();
  }
  // If lowering changes the text's total length, the lowered search is skipped and the names are
  // sought as written through exact_all instead.
  const base::MultiMatcher& exact = stable ? known.exact : known.exact_all;
  const auto& kinds = stable ? known.exact_kinds : known.exact_all_kinds;
  each_occurrence(exact, text, [&](std::size_t id, std::size_t start, std::size_t end) {
    spans.push_back({start, end, kinds[id], false});
  });
  if (!stable || known.lowered.lengths.empty()) return;

  // Where characters changed size the lowered offsets move; map them back
  // and keep only matches on character boundaries of the text.
  std::vector<std::size_t> original;
  if (!same_sizes) {
    // Equal total length does not mean equal offsets: "İİK" with the Kelvin sign has 2+2+3 bytes
    // and lowers to 3+3+1, so lowered offset 3 is text offset 2, and 6 is 4. Offsets inside a
    // lowered character stay npos.
    original.assign(low.size() + 1, std::string_view::npos);
    bool ignored = true;
    std::size_t lpos = 0;
    for (std::size_t pos = 0; pos < text.size();) {
      auto step = base::decode_utf8(text, pos);
      original[lpos] = pos;
      lpos += lower_each_char(text.substr(pos, step.size), ignored).size();
      pos += step.size;
    }
    original[low.size()] = text.size();
  }
  each_occurrence(known.lowered, low, [&](std::size_t, std::size_t start, std::size_t end) {
    if (start > 0 && is_word_byte(low[start - 1])) return;
    if (end < low.size() && is_word_byte(low[end])) return;
    std::size_t s = start, e = end;
    if (!same_sizes) {
      s = original[start];
      e = original[end];
      if (s == std::string_view::npos || e == std::string_view::npos) return;
    }
    spans.push_back({s, e, RedactionKind::User, false});
  });
}

void collect_known_value_spans(std::string_view text, std::span<const std::string> secrets,
                               std::span<const std::string> user_names, std::vector<RedactionSpan>& spans) {
  collect_known_value_spans(text, prepare_known_values(secrets, user_names), spans);
}

std::vector<RedactionSpan> find_redaction_spans(std::string_view text, const KnownValues& known) {
  std::vector<RedactionSpan> spans;
  collect_known_value_spans(text, known, spans);
  collect_pattern_spans(text, spans);

  if (has_escape(text)) {
    // Values hidden behind percent-escapes: search a decoded copy and map
    // what it finds back over the escapes.
    std::string copy;
    copy.reserve(text.size());
    std::vector<std::size_t> escapes;  // copy offsets of decoded bytes
    for (std::size_t i = 0; i < text.size();) {
      if (text[i] == '%' && i + 2 < text.size()) {
        int hi = base::hex_digit_value(text[i + 1]), lo = base::hex_digit_value(text[i + 2]);
        int v = (hi < 0 || lo < 0) ? -1 : hi * 16 + lo;
        if (v >= 0x20 && v <= 0x7E) {
          escapes.push_back(copy.size());
          copy.push_back(static_cast<char>(v));
          i += 3;
          continue;
        }
      }
      copy.push_back(text[i]);
      ++i;
    }
    if (!escapes.empty()) {
      std::vector<RedactionSpan> found;
      collect_known_value_spans(copy, known, found);
      collect_pattern_spans(copy, found);
      // Each decoded byte before `at` stands for three bytes of the text, hence two extra per
      // escape. For "a%40b" the copy is "a@b" with escapes {1}: offset 1 maps to the range 1 to 4,
      // and offset 2 starts at 2 + 2 * 1 = 4.
      auto range = [&](std::size_t at) -> std::pair<std::size_t, std::size_t> {
        auto it = std::lower_bound(escapes.begin(), escapes.end(), at);
        std::size_t before = static_cast<std::size_t>(it - escapes.begin());
        std::size_t t = at + 2 * before;
        if (it != escapes.end() && *it == at) return {t, t + 3};
        return char_range(text, t);
      };
      for (const auto& s : found) {
        if (s.start >= s.end) continue;
        // The end is exclusive, so the last byte is mapped and the end of its range taken; an
        // escape or a multi-byte character is thus covered whole.
        spans.push_back({range(s.start).first, range(s.end - 1).second, s.kind, s.bracketed});
      }
    }
  }
  merge_spans(spans);
  return spans;
}

std::vector<RedactionSpan> find_redaction_spans(std::string_view text, std::span<const std::string> secrets,
                                                std::span<const std::string> user_names) {
  return find_redaction_spans(text, prepare_known_values(secrets, user_names));
}

// Copies the gap before each span, then its label; s.start - at would wrap around if the spans
// were unsorted or overlapped. A bracketed span gets a second pair, as in "[[REDACTED_IP]]".
std::string redact_text(std::string_view text, const KnownValues& known) {
  auto spans = find_redaction_spans(text, known);
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const auto& s : spans) {
    out.append(text.substr(at, s.start - at));
    if (s.bracketed) out.push_back('[');
    out.append(label(s.kind));
    if (s.bracketed) out.push_back(']');
    at = s.end;
  }
  out.append(text.substr(at));
  return out;
}

// Prepares the values anew on each call; for many texts, prepare them once and use the overload
// above.
std::string redact_text(std::string_view text, std::span<const std::string> secrets,
                        std::span<const std::string> user_names) {
  return redact_text(text, prepare_known_values(secrets, user_names));
}

}  // namespace corvalith::core
