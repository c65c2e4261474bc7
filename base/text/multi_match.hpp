// Finding many byte patterns in one pass (Aho-Corasick): the automaton is
// built once from a list of distinct patterns and then run over any number
// of texts, so the cost of a scan grows with the text, not with the text
// times the number of patterns. Optionally ASCII letters match either case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvalith::base {

struct MultiMatcher {
  bool fold_ascii = false;
  std::array<std::uint16_t, 256> byte_class{};  // 0: a byte no pattern holds
  std::uint32_t classes = 1;
  std::vector<std::int32_t> next;         // state * classes + class
  std::vector<std::int32_t> terminal;     // pattern ending at the state, or -1
  std::vector<std::int32_t> output_link;  // nearest shorter suffix state with a pattern, or -1
  std::vector<std::uint32_t> lengths;     // per pattern, in bytes
};

// Patterns must be distinct (after folding, when folding) and non-empty;
// pattern i is reported as i.
MultiMatcher build_multi_matcher(std::span<const std::string> patterns, bool fold_ascii);

// Calls on_match(pattern, end) for every occurrence, end exclusive, in order
// of end; occurrences may overlap.
template <class OnMatch>
void scan_multi(const MultiMatcher& m, std::span<const std::uint8_t> bytes, OnMatch&& on_match) {
  if (m.lengths.empty()) return;
  std::int32_t state = 0;
  const std::uint32_t classes = m.classes;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    state = m.next[static_cast<std::size_t>(state) * classes + m.byte_class[bytes[i]]];
    for (std::int32_t s = m.terminal[state] >= 0 ? state : m.output_link[state]; s >= 0; s = m.output_link[s]) {
      on_match(static_cast<std::size_t>(m.terminal[s]), i + 1);
    }
  }
}

template <class OnMatch>
void scan_multi(const MultiMatcher& m, std::string_view text, OnMatch&& on_match) {
  scan_multi(m, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
             std::forward<OnMatch>(on_match));
}

}  // namespace corvalith::base
