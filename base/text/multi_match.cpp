/*
 * Builds the automaton in three passes: it numbers the byte classes, grows a trie of the patterns
 * in which -1 marks a missing transition, then walks the trie breadth-first to fill those gaps and
 * set the output links. The number of classes must be final before the trie starts, since it is
 * the row width of the transition table.
 */
#include "base/text/multi_match.hpp"

#include <deque>

#include "base/text/ascii.hpp"

namespace corvalith::base {

MultiMatcher build_multi_matcher(std::span<const std::string> patterns, bool fold_ascii) {
  MultiMatcher m;
  m.fold_ascii = fold_ascii;
  auto fold = [&](unsigned char b) -> unsigned char {
    return fold_ascii ? static_cast<unsigned char>(base::ascii_lower(static_cast<char>(b))) : b;
  };
  // Only bytes that occur in a pattern get a class of their own.
  for (const auto& p : patterns) {
    for (unsigned char b : p) {
      unsigned char f = fold(b);
      if (m.byte_class[f] == 0) m.byte_class[f] = static_cast<std::uint16_t>(m.classes++);
    }
  }
  if (fold_ascii) {
    // Patterns are folded while building but scanned bytes are not, so each capital shares the
    // class of its small letter here.
    for (int b = 'A'; b <= 'Z'; ++b) m.byte_class[b] = m.byte_class[b - 'A' + 'a'];
  }
  const std::uint32_t classes = m.classes;
  m.next.assign(classes, -1);
  m.terminal.assign(1, -1);
  for (std::size_t id = 0; id < patterns.size(); ++id) {
    std::int32_t s = 0;
    for (unsigned char b : patterns[id]) {
      // Kept as an index, not a reference, because the resize below may move the table.
      std::size_t slot = static_cast<std::size_t>(s) * classes + m.byte_class[fold(b)];
      if (m.next[slot] < 0) {
        m.next[slot] = static_cast<std::int32_t>(m.terminal.size());
        m.terminal.push_back(-1);
        m.next.resize(m.next.size() + classes, -1);
      }
      s = m.next[slot];
    }
    m.terminal[s] = static_cast<std::int32_t>(id);
    m.lengths.push_back(static_cast<std::uint32_t>(patterns[id].size()));
  }
  // Breadth-first: fill the missing transitions from the failure states, so
  // a scan takes exactly one step per byte.
  std::vector<std::int32_t> fail(m.terminal.size(), 0);
  m.output_link.assign(m.terminal.size(), -1);
  std::deque<std::int32_t> queue;
  for (std::uint32_t c = 0; c < classes; ++c) {
    std::int32_t& t = m.next[c];
    if (t < 0) {
      t = 0;
    } else {
      fail[t] = 0;
      queue.push_back(t);
    }
  }
  while (!queue.empty()) {
    std::int32_t s = queue.front();
    queue.pop_front();
    std::int32_t f = fail[s];
    // The failure state is a shorter suffix, so breadth-first order has already completed its link
    // and its row of transitions.
    m.output_link[s] = m.terminal[f] >= 0 ? f : m.output_link[f];
    for (std::uint32_t c = 0; c < classes; ++c) {
      std::size_t slot = static_cast<std::size_t>(s) * classes + c;
      std::int32_t fallback = m.next[static_cast<std::size_t>(f) * classes + c];
      if (m.next[slot] < 0) {
        m.next[slot] = fallback;
      } else {
        fail[m.next[slot]] = fallback;
        queue.push_back(m.next[slot]);
      }
    }
  }
  return m;
}

}  // namespace corvalith::base
