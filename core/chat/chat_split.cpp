/*
 * Packs words greedily into messages: the scan finds words between white space, take_word adds
 * each to the current message or starts a new one, and emit stores what is finished.
 */
#include "core/chat/chat_split.hpp"

#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {

std::vector<std::string> split_chat_text(std::string_view text, std::size_t limit) {
  // With 0 the cutting loop below would never shorten a word and never end.
  if (limit == 0) limit = 1;
  std::vector<std::string> out;
  std::string current;
  std::size_t current_chars = 0;
  auto emit = [&] {
    if (!current.empty()) out.push_back(std::move(current));
    // A moved-from string has no specified content, so it is cleared before reuse.
    current.clear();
    current_chars = 0;
  };
  auto take_word = [&](std::string_view word) {
    std::size_t chars = base::count_chars(word);
    // The pending message goes out first to keep the order. What remains of the word stays open
    // for the next one: at limit 10, 12 letters and "c" give 10 letters, then "aab c".
    while (chars > limit) {
      emit();
      std::string_view head = base::take_chars(word, limit);
      out.emplace_back(head);
      word.remove_prefix(head.size());
      chars -= limit;
    }
    if (word.empty()) return;
    if (current.empty()) {
      current = word;
      current_chars = chars;
    } else if (current_chars + 1 + chars <= limit) {
      current += ' ';
      current.append(word);
      current_chars += 1 + chars;
    } else {
      emit();
      current = word;
      current_chars = chars;
    }
  };
  std::size_t word_start = std::string_view::npos;
  for (auto it = base::Utf8Chars{text}.begin(); it != base::Utf8Chars{text}.end(); ++it) {
    if (base::is_white_space(*it)) {
      if (word_start != std::string_view::npos) take_word(text.substr(word_start, it.offset() - word_start));
      word_start = std::string_view::npos;
    } else if (word_start == std::string_view::npos) {
      word_start = it.offset();
    }
  }
  if (word_start != std::string_view::npos) take_word(text.substr(word_start));
  emit();
  return out;
}

}  // namespace corvalith::core
