/*
 * Passes a text through unless it is missing, unwanted, empty or over the limit in characters.
 */
#include "connector/keep_short_text.hpp"

#include "base/text/utf8.hpp"

namespace corvalith::connector {

std::optional<std::string> keep_short_text(std::optional<std::string> text, bool keep) {
  if (!text || !keep || text->empty() || base::count_chars(*text) > kShortTextChars) return std::nullopt;
  return text;
}

}  // namespace corvalith::connector
