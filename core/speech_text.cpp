/*
 * Turns message text into words fit to be read aloud and decides whether a paid or reward event is
 * spoken, held or skipped. readable_message_text flattens fragments, is_emote_or_repeat_spam
 * judges the result, and speakable_text keeps the words worth saying within a character limit.
 * event_tts_decision joins that last step with the chat filter. Apart from these,
 * contains_blocked_content reduces tokens to keys and looks up their digests in a strict and then
 * a loose pass. The functions keep no state between calls, but the splitters return views into the
 * caller's text, which must outlive them.
 */
#include "core/speech_text.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/text/ascii.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/event_measures.hpp"
#include "core/link_finder.hpp"
#include "core/lookalike.hpp"
#include "core/text_fold.hpp"

namespace corvalith::core {

namespace {

// Digests of the loose keys: lower case, look-alikes folded, letters and
// digits only, runs squeezed except doubled "g" and "o". Words whose strict
// key would collide with ordinary words live here.
constexpr TermDigest kLooseWholeWords[] = {
    {0x12, 0x0f, 0x6e, 0x5b, 0x4e, 0xa3, 0x2f, 0x65, 0xbd, 0xa6, 0x84, 0x52, 0xfc, 0xfa, 0xae, 0xf0},
    {0x08, 0xa8, 0x41, 0xe9, 0x96, 0x78, 0x1e, 0x9e, 0x77, 0xd3, 0x0a, 0x4e, 0x44, 0x20, 0xa8, 0xf5},
    {0x8f, 0x50, 0x83, 0xe3, 0xe5, 0xc7, 0xdc, 0x89, 0x32, 0xf2, 0xbf, 0x58, 0x21, 0x2f, 0x96, 0x3f},
    {0xcc, 0x02, 0x03, 0x23, 0x49, 0xc8, 0x33, 0xac, 0x5e, 0x97, 0xba, 0xc0, 0x94, 0x56, 0x0e, 0xd4},
    {0x60, 0xa2, 0xbd, 0x4c, 0x34, 0xb9, 0x65, 0x6f, 0x8e, 0x5b, 0x04, 0x8f, 0xd8, 0xd9, 0xa2, 0x6a},
    {0xe7, 0xb9, 0x8c, 0x6a, 0xa5, 0xb9, 0x44, 0xe0, 0xb3, 0x15, 0xd3, 0x50, 0xd4, 0x23, 0xf8, 0x95},
};
constexpr TermDigest kLooseFragments[] = {
    {0x12, 0x0f, 0x6e, 0x5b, 0x4e, 0xa3, 0x2f, 0x65, 0xbd, 0xa6, 0x84, 0x52, 0xfc, 0xfa, 0xae, 0xf0},
    {0x8f, 0x50, 0x83, 0xe3, 0xe5, 0xc7, 0xdc, 0x89, 0x32, 0xf2, 0xbf, 0x58, 0x21, 0x2f, 0x96, 0x3f},
    {0x87, 0xd1, 0x69, 0x0e, 0x74, 0xa1, 0xd8, 0x27, 0x6d, 0x11, 0x40, 0x1d, 0xc3, 0xda, 0x66, 0xb7},
    {0x04, 0x5c, 0x89, 0xd1, 0x3d, 0x24, 0x44, 0x09, 0xef, 0x71, 0x33, 0x37, 0xf7, 0x97, 0x46, 0x9f},
};

// Goes with kLooseFragments as max_fragment_chars of the loose pair, which pass hands to
// term_in_digest_lists.
constexpr std::size_t kLooseFragmentChars = 8;

// Splits on Unicode white space and gives no empty tokens. The results are views into text. An
// invalid byte is never a separator, so it stays inside its token.
std::vector<std::string_view> split_white(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = std::string_view::npos;
  const base::Utf8Chars chars(text);
  for (auto it = chars.begin(); it != chars.end(); ++it) {
    const bool white = it.valid() && base::is_white_space(*it);
    if (white) {
      if (start != std::string_view::npos) out.push_back(text.substr(start, it.offset() - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = it.offset();
    }
  }
  if (start != std::string_view::npos) out.push_back(text.substr(start));
  return out;
}

bool has_alnum(std::string_view s) {
  for (char32_t c : base::Utf8Chars(s)) {
    if (base::is_alphanumeric(c)) return true;
  }
  return false;
}

// Adds a space unless the string is empty or already ends in white space. To find the last
// character it steps back over UTF-8 continuation bytes: for "é" (C3 A9) it passes A9 and decodes
// from C3.
void push_space(std::string& s) {
  if (s.empty()) return;
  std::size_t start = s.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  const base::Utf8Step last = base::decode_utf8(s, start);
  if (last.valid && base::is_white_space(last.scalar)) return;
  s.push_back(' ');
}

// Runs of one character cut to at most three ("sooooo" is "sooo").
std::string cut_runs_to_three(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  char32_t prev = 0;
  int run = 0;
  for (auto it = base::Utf8Chars(s).begin(), end = base::Utf8Chars(s).end(); it != end; ++it) {
    // Characters are compared decoded, but the original bytes are copied. In "sooooo" the "o"
    // reaches a run of 5, and its fourth and fifth copies are left out.
    run = (run > 0 && *it == prev) ? run + 1 : 1;
    prev = *it;
    if (run <= 3) out.append(s.substr(it.offset(), it.size()));
  }
  return out;
}

// Gives the spoken form of one token, or nothing when it should be left out: a link, a token with
// "@", or one without a letter or digit. The link tests look at the token as typed, before digits
// or runs are replaced.
std::optional<std::string> speakable_word(std::string_view token) {
  const std::string lower = base::to_lower(token);
  if (lower.find("://") != std::string::npos || (lower.size() > 3 && lower.starts_with("www."))) return std::nullopt;
  if (!find_links(token).empty()) return std::nullopt;
  if (token.find('@') != std::string_view::npos) return std::nullopt;
  const auto digits = std::count_if(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
  // Five ASCII digits anywhere replace the whole token: "12,345" becomes "number", while "1234" is
  // read as it stands.
  std::string word = digits >= 5 ? std::string("number") : cut_runs_to_three(token);
  if (!has_alnum(word)) return std::nullopt;
  return word;
}

// The key of one token: lower case, look-alikes folded, letters and digits only.
std::string raw_key(std::string_view token) {
  std::string lowered;
  for (char32_t c : base::Utf8Chars(token)) {
    if (c >= 0x80 && c < 0xC0) {
      base::append_utf8(lowered, c);
    } else {
      append_lower_char(lowered, c);
    }
  }
  std::string key;
  for (char32_t c : base::Utf8Chars(lowered)) {
    // The test is on the folded character, so a symbol that folds to a letter stays in the key.
    const char32_t f = fold_lookalike(c);
    if (base::is_alphanumeric(f)) base::append_utf8(key, f);
  }
  return key;
}

// A digest matches exact text alone. The key must therefore be built just as it was when the list
// was made; a change to raw_key or to the squeezing makes stored digests stop matching.
bool digest_in(std::span<const TermDigest> list, std::string_view text) {
  const TermDigest d = sha256_128(text);
  return std::find(list.begin(), list.end(), d) != list.end();
}

// A window of 2 to 4 keys: a whole word, or a plural of one, within the
// window bounds; else a fragment, or a fragment's plural.
bool window_matches(const std::string& w, const BlockedTermPair& pair, std::size_t whole_max, std::size_t frag_max) {
  // The bounds count characters, not bytes, and include a plural "s". A stem of whole_max
  // characters followed by "s" is thus too long to be tested.
  const std::size_t c = base::count_chars(w);
  const bool plural = w.ends_with('s');
  // "s" is a single byte, so removing one byte removes exactly that letter.
  const std::string_view stem = std::string_view(w).substr(0, w.size() - (plural ? 1 : 0));
  if (c >= 4 && c <= whole_max) {
    if (digest_in(pair.whole_words, w)) return true;
    // The stem must itself reach the minimum of 4, so a plural needs at least 5 characters here
    // and 6 for fragments below.
    if (plural && c - 1 >= 4 && digest_in(pair.whole_words, stem)) return true;
  }
  if (c >= 5 && c <= frag_max) {
    if (digest_in(pair.fragments, w)) return true;
    if (plural && c - 1 >= 5 && digest_in(pair.fragments, stem)) return true;
  }
  return false;
}

// Tests the keys in three widening steps: each key alone, then with single letters joined, then
// windows of neighbouring keys. The first two steps use term_in_digest_lists; the windows use
// window_matches, where the two length limits apply. The squeeze function must suit the lists in
// pair.
template <class Squeeze>
bool pass(const std::vector<std::string>& raw_keys, const BlockedTermPair& pair, Squeeze squeeze,
          std::size_t whole_max, std::size_t frag_max) {
  std::vector<std::string> keys;
  for (const auto& k : raw_keys) {
    std::string s = squeeze(k);
    if (!s.empty()) keys.push_back(std::move(s));
  }
  const auto test = [&](const std::string& k) {
    return term_in_digest_lists(k, pair.whole_words, pair.fragments, pair.max_fragment_chars);
  };
  for (const auto& k : keys) {
    if (test(k)) return true;
  }
  // Letters typed apart ("b a d") are one word.
  std::vector<std::string> merged;
  // Keys "so", "b", "a", "d" become "so", "bad". A longer key ends the run and is carried over
  // unchanged, so word order is kept for the windows below.
  for (std::size_t i = 0; i < keys.size();) {
    if (base::count_chars(keys[i]) != 1) {
      merged.push_back(keys[i++]);
      continue;
    }
    std::string run;
    while (i < keys.size() && base::count_chars(keys[i]) == 1) run += keys[i++];
    // Joining can put equal letters side by side, as in "b", "a", "a", "d", so the run is squeezed
    // again.
    merged.push_back(squeeze(run));
  }
  for (const auto& k : merged) {
    if (test(k)) return true;
  }
  // A word split over two to four words.
  for (std::size_t n = 2; n <= 4; ++n) {
    // Written as i + n because merged.size() - n would wrap round when there are fewer than n
    // keys.
    for (std::size_t i = 0; i + n <= merged.size(); ++i) {
      std::string joined;
      for (std::size_t j = i; j < i + n; ++j) joined += merged[j];
      // The window is looked up whole, not searched inside, so a split term must begin and end at
      // key borders.
      if (window_matches(squeeze(joined), pair, whole_max, frag_max)) return true;
    }
  }
  return false;
}

bool is_email(std::string_view token) {
  constexpr std::string_view kTrim = "!\"'(),.:;?";
  while (!token.empty() && kTrim.find(token.front()) != std::string_view::npos) token.remove_prefix(1);
  while (!token.empty() && kTrim.find(token.back()) != std::string_view::npos) token.remove_suffix(1);
  const std::size_t at = token.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  if (token.substr(0, at).find_first_of("/?#:\\") != std::string_view::npos) return false;
  const std::string_view domain = token.substr(at + 1);
  return !domain.empty() && domain.find('.') != std::string_view::npos &&
         domain.find_first_of("/?#:@\\") == std::string_view::npos;
}

}  // namespace

ReadableText readable_message_text(const Content& content) {
  // Without fragments the text is passed on as it is, and the emote count is 0 even if the text
  // contains emote names.
  if (content.fragments.empty()) return {content.text, 0, false};
  ReadableText out;
  for (const Fragment& f : content.fragments) {
    if (const auto* t = std::get_if<Fragment::Text>(&f)) {
      out.text += t->text;
    } else if (std::holds_alternative<Fragment::Emote>(f)) {
      // An emote leaves a space in its place so that the words around it do not run together:
      // "hi", emote, "there" gives "hi there" with one emote counted.
      push_space(out.text);
      ++out.emotes;
    } else if (const auto* m = std::get_if<Fragment::Mention>(&f)) {
      std::string_view login = m->login;
      while (login.starts_with('@')) login.remove_prefix(1);
      login = base::trim(login);
      if (!login.empty()) {
        push_space(out.text);
        out.text += login;
      }
    } else {
      push_space(out.text);
      // This branch takes each fragment kind not tested above and reports it as a link; the link's
      // own text is left out.
      out.had_link = true;
    }
  }
  return out;
}

std::string speech_safe_text(std::string_view text) {
  std::string s = clean_text(text);
  for (char& c : s) {
    // Brackets become spaces, so "<b>hi</b>" turns into " b hi /b ". Working on bytes keeps UTF-8
    // intact because the bytes of a multi-byte character are all 0x80 or higher.
    if (c == '<' || c == '>' || c == '[' || c == ']') c = ' ';
  }
  return s;
}

// Joins the speakable words with single spaces, counting characters and the spaces between them
// against limit. With limit 10, "hello there" gives "hello", as 5 + 6 is 11. The first word that
// does not fit ends the text, so later words are never pulled forward.
std::string speakable_text(std::string_view text, std::uint64_t limit) {
  // The tokens below are views into this string, so it has to live as long as the loop.
  const std::string safe = speech_safe_text(text);
  std::string out;
  std::uint64_t chars = 0;
  for (std::string_view token : split_white(safe)) {
    auto word = speakable_word(token);
    if (!word) continue;
    const std::uint64_t n = base::count_chars(*word) + (out.empty() ? 0 : 1);
    if (chars + n > limit) break;
    if (!out.empty()) out.push_back(' ');
    out += *word;
    chars += n;
  }
  return out;
}

// Expects text without the emotes, as readable_message_text returns it, since emotes are added to
// the token total separately. Words are compared in lower case.
bool is_emote_or_repeat_spam(std::string_view text, std::uint64_t emotes) {
  if (emotes > 5) return true;
  const std::vector<std::string_view> tokens = split_white(text);
  std::vector<std::string> words;
  std::uint64_t noise_tokens = 0;
  for (std::string_view t : tokens) {
    if (has_alnum(t)) {
      words.push_back(base::to_lower(t));
    } else {
      ++noise_tokens;
    }
  }
  if (emotes >= 3 && words.size() < 2) return true;
  const std::uint64_t total = tokens.size() + emotes;
  const std::uint64_t noise = emotes + noise_tokens;
  // More than 60 percent noise is spam. Three emotes with two words give 300 against 300 and pass;
  // four emotes with two words give 400 against 360 and do not.
  if (total > 0 && noise * 100 > total * 60) return true;
  for (std::size_t i = 0; i + 3 < words.size(); ++i) {
    if (words[i] == words[i + 1] && words[i] == words[i + 2] && words[i] == words[i + 3]) return true;
  }
  if (words.size() >= 4) {
    std::vector<std::string> distinct = words;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // Catches repeats that are not in a row: 2 distinct words among 7 is spam (6 < 7), among 6 it
    // is not.
    if (distinct.size() == 1 || distinct.size() * 3 < words.size()) return true;
  }
  return false;
}

BlockedTermPair strict_blocked_terms() noexcept {
  return {builtin_whole_word_digests(), builtin_fragment_digests(), kBuiltinFragmentChars};
}

BlockedTermPair loose_blocked_terms() noexcept { return {kLooseWholeWords, kLooseFragments, kLooseFragmentChars}; }

bool contains_blocked_content(std::string_view text) {
  return contains_blocked_content(text, strict_blocked_terms(), loose_blocked_terms());
}

// The keys are built once and serve both passes. Each pass pairs its lists with its own squeezing
// and window limits: up to 14 and 13 characters for strict, 10 and 9 for loose. Text that leaves
// no keys contains nothing blocked.
bool contains_blocked_content(std::string_view text, const BlockedTermPair& strict, const BlockedTermPair& loose) {
  const std::string cleaned = clean_text(text);
  std::vector<std::string> keys;
  for (std::string_view token : split_white(cleaned)) {
    std::string k = raw_key(token);
    if (!k.empty()) keys.push_back(std::move(k));
  }
  if (keys.empty()) return false;
  if (pass(keys, strict, [](std::string_view s) { return squeeze_repeats(s); }, 14, 13)) return true;
  return pass(keys, loose, [](std::string_view s) { return squeeze_repeats_keep_double(s); }, 10, 9);
}

// Punctuation inside a token is dropped without splitting it, so "don't" gives "dont". Case is
// kept, and a token of pure punctuation gives no word.
std::vector<std::string> alnum_words(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view token : split_white(text)) {
    std::string w;
    for (char32_t c : base::Utf8Chars(token)) {
      if (base::is_alphanumeric(c)) base::append_utf8(w, c);
    }
    if (!w.empty()) out.push_back(std::move(w));
  }
  return out;
}

std::vector<std::string_view> non_email_tokens(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::string_view token : split_white(text)) {
    if (!is_email(token)) out.push_back(token);
  }
  return out;
}

// Works like split_white, but a control character separates tokens as well. The results are views
// into text.
std::vector<std::string_view> split_on_space_or_control(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = std::string_view::npos;
  const base::Utf8Chars chars(text);
  for (auto it = chars.begin(); it != chars.end(); ++it) {
    const bool sep = it.valid() && (base::is_white_space(*it) || base::is_control(*it));
    if (sep) {
      if (start != std::string_view::npos) out.push_back(text.substr(start, it.offset() - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = it.offset();
    }
  }
  if (start != std::string_view::npos) out.push_back(text.substr(start));
  return out;
}

// Runs the tests from the policy switch to approval, and the first that applies decides. Chat
// messages end in the branch for unread event types, as do follows and other kinds not listed.
// Reward redemptions have no minimum amount.
TtsDecision event_tts_decision(const TtsPolicy& policy, const FilterConfig& filter, const Event& event) {
  if (!policy.enabled) return TtsDecision::Skip{"TTS is off"};
  std::optional<std::string> message;
  const Actor* author = event_person(event.kind);
  // The amount needs an entry in its own currency, and nothing is converted. With 200 USD listed,
  // 199 fails and 200 passes, while a currency without an entry fails at any amount, as does
  // everything when the list is empty.
  const auto amount_ok = [&](const Money& m) {
    return std::any_of(policy.min_amounts.begin(), policy.min_amounts.end(), [&](const Money& min) {
      return base::eq_ignore_ascii_case(min.currency, m.currency) && min.minor <= m.minor;
    });
  };
  if (const auto* g = std::get_if<kind::PlatformGift>(&event.kind)) {
    if (g->value.amount < policy.min_platform_value) return TtsDecision::Skip{"below the minimum amount"};
    if (g->message) message = g->message->text;
  } else if (const auto* p = std::get_if<kind::PaidMessage>(&event.kind)) {
    if (!amount_ok(p->money)) return TtsDecision::Skip{"below the minimum amount"};
    if (p->content) message = p->content->text;
  } else if (const auto* t = std::get_if<kind::Tip>(&event.kind)) {
    if (!amount_ok(t->money)) return TtsDecision::Skip{"below the minimum amount"};
    message = t->message;
  } else if (const auto* r = std::get_if<kind::RewardRedemption>(&event.kind)) {
    message = r->input;
  } else {
    return TtsDecision::Skip{"this event type isn't read aloud"};
  }
  if (!message || base::trim(*message).empty()) return TtsDecision::Skip{"no message"};

  const std::uint16_t roles = author ? author->roles : 0;
  // The message is filtered as written first, because speakable_text drops links and replaces
  // digits that the filter could otherwise not see.
  if (apply_chat_filter(filter, roles, *message, 0).action != VerdictAction::Allow) {
    return TtsDecision::Hold{speakable_text(*message, policy.max_chars)};
  }
  std::string text = speakable_text(*message, policy.max_chars);
  if (text.empty()) return TtsDecision::Skip{"nothing readable left"};
  // Filtered again because dropping tokens and cutting runs can bring words together that were
  // apart in the original.
  if (apply_chat_filter(filter, roles, text, 0).action != VerdictAction::Allow) return TtsDecision::Hold{text};
  if (policy.read_names && author && !author->anonymous) {
    // The name is added after the limit was applied. It can add up to 40 characters plus the 7 of
    // " says: ", so a 200-character limit allows 247.
    text = fmt::format("{} says: {}", speakable_text(author->display_name, 40), text);
  }
  if (policy.hold_for_approval) return TtsDecision::Hold{std::move(text)};
  return TtsDecision::Speak{std::move(text)};
}

}  // namespace corvalith::core
