/*
 * Folds chat text so that disguised spellings compare equal to plain ones. Both foldings decompose
 * the text first, which splits accents from their letters so that the marks can be dropped. The
 * word folding then lower-cases, folds look-alikes, cuts words, joins spaced-out letters and
 * squeezes repeats, and each step relies on the one before. ASCII text takes a shorter road that
 * must give the same result as the general one.
 */
#include "core/chat/text_fold.hpp"

#include <vector>

#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "core/chat/lookalike.hpp"

namespace corvalith::core {

bool is_hiding_char(char32_t c) noexcept {
  switch (c) {
    case 0x00AD: case 0x034F: case 0x061C: case 0x180E: case 0xFEFF:
      return true;
    default:
      break;
  }
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
         (c >= 0x0300 && c <= 0x036F) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
         (c >= 0xE0000 && c <= 0xE007F);
}

namespace {

bool is_dropped_control(char32_t c) noexcept {
  if (c <= 0x1F) return !(c >= 0x09 && c <= 0x0D);
  return c >= 0x7F && c <= 0x9F && c != 0x85;
}

// The lower-case rule of the word fold: ASCII directly, U+0080..U+00BF as
// they are, everything from U+00C0 by the full mapping.
void append_word_lower(std::string& out, char32_t c) {
  if (c >= 0x80 && c < 0xC0) {
    base::append_utf8(out, c);
    return;
  }
  append_lower_char(out, c);
}

}  // namespace

std::string clean_text(std::string_view text) {
  const std::string decomposed = base::nfkd(text);
  std::string out;
  out.reserve(decomposed.size());
  // Decomposition has to come first: U+015A becomes "S" and U+0301, and only then can the mark be
  // dropped to leave "S".
  for (char32_t c : base::Utf8Chars(decomposed)) {
    if (is_hiding_char(c) || is_dropped_control(c)) continue;
    base::append_utf8(out, c);
  }
  return out;
}

namespace {

bool all_ascii(std::string_view s) {
  for (char c : s) {
    // Plain char may be signed, and without the cast bytes from 0x80 up would compare as negative
    // and pass for ASCII.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The same steps for ASCII text, which needs no decomposition and no table
// lookups: chat is mostly ASCII and every message is folded.
std::string normalize_ascii_words(std::string_view text) {
  std::vector<std::string> words;
  std::string current;
  for (char ch : text) {
    const char lower = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    // The fold runs before the letter test, so "w0rld" stays one word and "!" becomes "i" instead
    // of ending a word.
    const char32_t f = fold_lookalike(static_cast<unsigned char>(lower));
    if ((f >= U'a' && f <= U'z') || (f >= U'0' && f <= U'9')) {
      current.push_back(static_cast<char>(f));
    } else if (!current.empty()) {
      words.push_back(std::move(current));
      // A moved-from string has no guaranteed content, so it is cleared before the next word.
      current.clear();
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < words.size();) {
    std::string w;
    // A run of one-letter words is glued together until a longer word stops it: "a b c dog e f"
    // gives "abc", "dog" and "ef".
    if (words[i].size() == 1) {
      while (i < words.size() && words[i].size() == 1) w += words[i++];
    } else {
      w = std::move(words[i++]);
    }
    if (!out.empty()) out.push_back(' ');
    for (std::size_t k = 0; k < w.size(); ++k) {
      // Repeats are squeezed after the joining, so "f o l l o w" becomes "folow" just as "follow"
      // does.
      if (k == 0 || w[k] != w[k - 1]) out.push_back(w[k]);
    }
  }
  return out;
}

}  // namespace

std::string normalize_words(std::string_view text) {
  if (all_ascii(text)) return normalize_ascii_words(text);
  const std::string decomposed = base::nfkd(text);
  std::string lowered;
  lowered.reserve(decomposed.size());
  // Lower-casing comes before the fold because fold_lookalike leaves capitals such as U+0420 as
  // they are.
  for (char32_t c : base::Utf8Chars(decomposed)) append_word_lower(lowered, c);

  // Words: maximal runs of letters and digits after the look-alike fold.
  std::vector<std::u32string> words;
  std::u32string current;
  for (char32_t c : base::Utf8Chars(lowered)) {
    // Skipped before the letter test, since a hidden character would otherwise cut the word in
    // two.
    if (is_hiding_char(c)) continue;
    const char32_t f = fold_lookalike(c);
    if (base::is_alphanumeric(f)) {
      current.push_back(f);
    } else if (!current.empty()) {
      words.push_back(std::move(current));
      current.clear();
    }
  }
  if (!current.empty()) words.push_back(std::move(current));

  // Letters typed apart ("b u y") count as one word.
  std::vector<std::u32string> merged;
  for (std::size_t i = 0; i < words.size();) {
    // The size counts code points, not bytes, so a single Cyrillic letter also counts as typed
    // apart.
    if (words[i].size() != 1) {
      merged.push_back(std::move(words[i]));
      ++i;
      continue;
    }
    std::u32string run;
    while (i < words.size() && words[i].size() == 1) run += words[i++];
    merged.push_back(std::move(run));
  }

  std::string out;
  out.reserve(lowered.size());
  for (const auto& w : merged) {
    if (!out.empty()) out.push_back(' ');
    char32_t prev = 0;
    bool first = true;
    for (char32_t c : w) {
      if (!first && c == prev) continue;
      base::append_utf8(out, c);
      prev = c;
      first = false;
    }
  }
  return out;
}

}  // namespace corvalith::core
