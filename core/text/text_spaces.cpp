/*
 * Copies the text character by character and only remembers a separator until the next kept
 * character arrives, which is when the single space is written.
 */
#include "core/text/text_spaces.hpp"

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

std::string collapse_spaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool gap = false;
  for (auto it = base::Utf8Chars(text).begin(), end = base::Utf8Chars(text).end(); it != end; ++it) {
    const char32_t c = *it;
    if (base::is_white_space(c) || base::is_control(c)) {
      gap = true;
      continue;
    }
    // A gap at the start finds `out` empty and one at the end is never written, so neither leaves
    // a space.
    if (gap && !out.empty()) out += ' ';
    gap = false;
    // Ill-formed bytes stay as they were; only separators are rewritten.
    out += text.substr(it.offset(), it.size());
  }
  return out;
}

}  // namespace corvalith::core
