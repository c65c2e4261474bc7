/*
 * Judges a chat message against the configured rules and returns one verdict. apply_chat_filter
 * tries length, words, selling phrases, links, capitals, symbols and emotes in that order, and
 * escalate lets a later rule replace the verdict only with a stricter action. The hold for a
 * newcomer's link is the exception: it is set directly, and only while nothing else has been
 * found. The word and selling rules share one folded copy of the text, made when first needed,
 * while the other rules read the text as it was sent.
 */
#include "core/chat/chat_filter.hpp"

#include <array>
#include <optional>

#include <fmt/format.h>

#include "base/json/form.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"
#include "core/chat/link_finder.hpp"
#include "core/chat/text_fold.hpp"

namespace corvalith::core {

CORVALITH_JSON_ENUM_FORM(FilterAction, "delete", "timeout", "ban", "hold")

CORVALITH_JSON_RECORD_FORM(WordRule, "WordRule",
                           json::field("enabled", &WordRule::enabled),
                           json::field("list", &WordRule::list),
                           json::field("lookalikes", &WordRule::lookalikes),
                           json::field("action", &WordRule::action))

CORVALITH_JSON_RECORD_FORM(LinkRule, "LinkRule",
                           json::field("enabled", &LinkRule::enabled),
                           json::field("allow_roles", &LinkRule::allow_roles),
                           json::field("allow_domains", &LinkRule::allow_domains),
                           json::field("action", &LinkRule::action),
                           json::field("hold_first_time", &LinkRule::hold_first_time, json::kDefault))

CORVALITH_JSON_RECORD_FORM(CapsRule, "CapsRule",
                           json::field("enabled", &CapsRule::enabled),
                           json::field("min_length", &CapsRule::min_length),
                           json::field("max_percent", &CapsRule::max_percent),
                           json::field("action", &CapsRule::action))

CORVALITH_JSON_RECORD_FORM(EmoteRule, "EmoteRule",
                           json::field("enabled", &EmoteRule::enabled),
                           json::field("max", &EmoteRule::max),
                           json::field("action", &EmoteRule::action))

CORVALITH_JSON_RECORD_FORM(SymbolRule, "SymbolRule",
                           json::field("enabled", &SymbolRule::enabled),
                           json::field("max_percent", &SymbolRule::max_percent),
                           json::field("action", &SymbolRule::action))

CORVALITH_JSON_RECORD_FORM(SolicitationRule, "SolicitationRule",
                           json::field("enabled", &SolicitationRule::enabled),
                           json::field("action", &SolicitationRule::action))

CORVALITH_JSON_RECORD_FORM(FilterConfig, "FilterConfig",
                           json::field("words", &FilterConfig::words),
                           json::field("links", &FilterConfig::links),
                           json::field("caps", &FilterConfig::caps),
                           json::field("emotes", &FilterConfig::emotes),
                           json::field("symbols", &FilterConfig::symbols),
                           json::field("solicitation", &FilterConfig::solicitation),
                           json::field("timeout_seconds", &FilterConfig::timeout_seconds),
                           json::field("exempt_roles", &FilterConfig::exempt_roles),
                           json::field("max_length", &FilterConfig::max_length, json::kDefault))

namespace {

// Folded with normalize_words; a test keeps the two columns in step.
constexpr std::array<SolicitationPhrase, 22> kSolicitation = {{
    {"buy followers", "buy folowers"},
    {"buy viewers", "buy viewers"},
    {"buy primes", "buy primes"},
    {"cheap followers", "cheap folowers"},
    {"cheap viewers", "cheap viewers"},
    {"followers primes and viewers", "folowers primes and viewers"},
    {"do you need viewers", "do you ned viewers"},
    {"need more viewers", "ned more viewers"},
    {"promote your stream", "promote your stream"},
    {"promote your channel", "promote your chanel"},
    {"grow your stream", "grow your stream"},
    {"grow your channel", "grow your chanel"},
    {"streamboo", "streambo"},
    {"dogehype", "dogehype"},
    {"i do commissions", "i do comisions"},
    {"open for commissions", "open for comisions"},
    {"i make emotes", "i make emotes"},
    {"i can make emotes", "i can make emotes"},
    {"i do emotes", "i do emotes"},
    {"emotes and overlays", "emotes and overlays"},
    {"overlays and emotes", "overlays and emotes"},
    {"remove the space", "remove the space"},
}};

// Ranks the actions for escalate. Hold is the mildest after Allow, so a rule that deletes replaces
// one that holds.
int severity(VerdictAction a) {
  switch (a) {
    case VerdictAction::Ban: return 4;
    case VerdictAction::Timeout: return 3;
    case VerdictAction::Delete: return 2;
    case VerdictAction::Hold: return 1;
    case VerdictAction::Allow: return 0;
  }
  return 0;
}

FilterVerdict verdict_of(FilterAction a, std::uint32_t timeout_seconds, std::string reason) {
  FilterVerdict v;
  v.reason = std::move(reason);
  switch (a) {
    case FilterAction::Delete: v.action = VerdictAction::Delete; break;
    case FilterAction::Timeout:
      v.action = VerdictAction::Timeout;
      // A timeout of 0 seconds becomes 1, and a long one is cut to the maximum. The other actions
      // leave the seconds untouched.
      v.seconds = timeout_seconds == 0 ? 1 : std::min(timeout_seconds, kMaxTimeoutSeconds);
      break;
    case FilterAction::Ban: v.action = VerdictAction::Ban; break;
    case FilterAction::Hold: v.action = VerdictAction::Hold; break;
  }
  return v;
}

// A later rule wins only with a strictly higher severity, so on a tie the
// earlier rule keeps its reason.
void escalate(FilterVerdict& so_far, FilterVerdict next) {
  if (severity(next.action) > severity(so_far.action)) so_far = std::move(next);
}

// True when the sets share at least one role. An empty set shares none, so empty exempt_roles
// exempt nobody.
bool meets(RoleSet a, RoleSet b) { return (a & b) != 0; }

// The character before byte `pos` of `s`, or none at the start.
std::optional<char32_t> char_before(std::string_view s, std::size_t pos) {
  if (pos == 0) return std::nullopt;
  // Steps back over UTF-8 continuation bytes to the lead byte: in "é!" with `pos` 2 it starts at
  // byte 1 and moves to 0, where the two-byte é begins.
  std::size_t start = pos - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  return base::decode_utf8(s, start).scalar;
}

std::optional<char32_t> char_from(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return std::nullopt;
  return base::decode_utf8(s, pos).scalar;
}

// `term` stands in `text` with no letter or digit right next to it.
bool occurs_standalone(std::string_view text, std::string_view term) {
  // Resumes one byte after a failed hit, so a later one still counts: "cat" in "concat cat" fails
  // at 3, after an n, and matches at 7. The term must not be empty, which the caller checks.
  for (std::size_t pos = text.find(term); pos != std::string_view::npos; pos = text.find(term, pos + 1)) {
    const auto before = char_before(text, pos);
    const auto after = char_from(text, pos + term.size());
    if ((!before || !base::is_alphanumeric(*before)) && (!after || !base::is_alphanumeric(*after))) return true;
  }
  return false;
}

std::string without_spaces(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

// Space-separated words of a folded text.
bool has_word(std::string_view folded, std::string_view word) {
  std::size_t start = 0;
  // The `<=` lets an empty text, or the end after a trailing space, yield one last empty word;
  // `end + 1` then passes the size and ends the loop.
  while (start <= folded.size()) {
    std::size_t end = folded.find(' ', start);
    if (end == std::string_view::npos) end = folded.size();
    if (folded.substr(start, end - start) == word) return true;
    start = end + 1;
  }
  return false;
}

// Short single words match as whole words only, so "cat" is not found in "concat". Phrases and
// words of five or more characters match anywhere, also with the spaces taken out of both sides,
// which catches "s p a m e r" for "spamer".
bool folded_term_matches(std::string_view folded_text, const std::string& folded_text_bare,
                         std::string_view folded_term) {
  // An empty term would be found in every text, so one that folds to nothing is dropped.
  if (folded_term.empty()) return false;
  if (folded_term.find(' ') != std::string_view::npos || base::count_chars(folded_term) >= 5) {
    if (folded_text.find(folded_term) != std::string_view::npos) return true;
    return folded_text_bare.find(without_spaces(folded_term)) != std::string::npos;
  }
  return has_word(folded_text, folded_term);
}

// `word` equals `phrase` with its spaces taken out.
bool equals_without_spaces(std::string_view word, std::string_view phrase) {
  std::size_t i = 0;
  for (char c : phrase) {
    if (c == ' ') continue;
    if (i >= word.size() || word[i] != c) return false;
    ++i;
  }
  // The whole word must be used up: "buyviewers" equals "buy viewers", "buyviewersnow" does not.
  return i == word.size();
}

// `phrase` stands in `folded` as whole words.
bool has_phrase(std::string_view folded, std::string_view phrase) {
  // A hit inside a longer word is passed over and the search goes on, so "buy viewersx" fails but
  // a clean "buy viewers" later in the text is still found.
  for (std::size_t pos = folded.find(phrase); pos != std::string_view::npos; pos = folded.find(phrase, pos + 1)) {
    const bool left = pos == 0 || folded[pos - 1] == ' ';
    const std::size_t end = pos + phrase.size();
    const bool right = end == folded.size() || folded[end] == ' ';
    if (left && right) return true;
  }
  return false;
}

// Tries each phrase first as separate words, then as a single run-together word such as
// "buyviewers". The first phrase in table order wins. The returned view points into the static
// table, so it outlives the folded text.
std::optional<std::string_view> find_solicitation(std::string_view folded) {
  std::vector<std::string_view> words;
  for (std::size_t start = 0; start <= folded.size();) {
    std::size_t end = folded.find(' ', start);
    if (end == std::string_view::npos) end = folded.size();
    words.push_back(folded.substr(start, end - start));
    start = end + 1;
  }
  for (const auto& p : kSolicitation) {
    if (has_phrase(folded, p.folded)) return p.phrase;
    for (std::string_view w : words) {
      if (equals_without_spaces(w, p.folded)) return p.phrase;
    }
  }
  return std::nullopt;
}

// www. prefixes off, lower case; empty entries allow nothing.
std::vector<std::string> allowed_sites(const std::vector<std::string>& domains) {
  std::vector<std::string> out;
  for (const auto& d : domains) {
    std::string_view s = base::trim(d);
    while (s.starts_with("www.")) s.remove_prefix(4);
    std::string site = base::to_lower(s);
    if (!site.empty()) out.push_back(std::move(site));
  }
  return out;
}

bool host_allowed(std::string_view host, const std::vector<std::string>& sites) {
  for (const auto& site : sites) {
    if (host == site) return true;
    // The character before the suffix must be a dot, so a subdomain passes and a longer name that
    // merely ends in the same letters does not. The size check comes first because it keeps that
    // index in range.
    if (host.size() > site.size() && host.ends_with(site) && host[host.size() - site.size() - 1] == '.') return true;
  }
  return false;
}

bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Measures the share of capitals among letters only; digits, spaces and punctuation count on
// neither side.
bool too_many_capitals(const CapsRule& rule, std::string_view text) {
  std::uint64_t letters = 0;
  std::uint64_t upper = 0;
  for (char32_t c : base::Utf8Chars(text)) {
    // No letter outside ASCII lies below 0xAA, so the comparison spares the Unicode lookup for
    // common punctuation and digits.
    const bool letter = is_ascii_letter(c) || (c >= 0xAA && base::is_alphabetic(c));
    if (!letter) continue;
    ++letters;
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0x1F3FF && base::is_uppercase(c))) ++upper;
  }
  // Without the zero check, a `min_length` of 0 would flag a text with no letters, since 0 >= 0
  // holds below.
  if (letters == 0 || letters < rule.min_length) return false;
  // A limit of 0 is taken as 1; otherwise a text without a single capital would be flagged.
  const std::uint64_t p = rule.max_percent == 0 ? 1 : rule.max_percent;
  // Multiplies instead of dividing, so nothing is rounded. Reaching the limit is enough: 7
  // capitals in 10 letters at 70 percent gives 700 >= 700.
  return upper * 100 >= letters * p;
}

// A symbol is what remains after letters, digits, spaces and the marks that belong to ordinary
// writing are ruled out, so emoji and punctuation count.
bool is_symbol(char32_t c) {
  if (is_ascii_letter(c) || is_ascii_digit(c)) return false;
  if (c >= 0xAA && base::is_alphabetic(c)) return false;
  if (c >= 0xB2 && base::is_numeric(c)) return false;
  if (base::is_white_space(c)) return false;
  // Combining accents and the blocks of the Indic scripts, whose signs are not all classed as
  // letters; without this, normal words in those scripts would gather symbols.
  if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x0900 && c <= 0x0DFF)) return false;
  // The zero-width non-joiner and joiner and the emoji variation selector are invisible parts of
  // other characters, so they add no symbol of their own.
  return !(c == 0x200C || c == 0x200D || c == 0xFE0F);
}

bool too_many_symbols(const SymbolRule& rule, std::string_view text) {
  std::uint64_t chars = 0;
  std::uint64_t symbols = 0;
  for (char32_t c : base::Utf8Chars(text)) {
    if (base::is_white_space(c)) continue;
    ++chars;
    if (is_symbol(c)) ++symbols;
  }
  // Under eight visible characters the share means little, so a short "?!" or a lone emoji passes.
  if (chars < 8) return false;
  const std::uint64_t p = rule.max_percent == 0 ? 1 : rule.max_percent;
  // Unlike the capitals rule, the limit itself is allowed: at 50 percent, 5 symbols in 10
  // characters pass and 6 do not.
  return symbols * 100 > chars * p;
}

}  // namespace

std::span<const SolicitationPhrase> solicitation_phrases() noexcept { return kSolicitation; }

// Returns the first matching term as it is written in the list, not its folded form, so it can be
// shown in a reason. `folded` may be null; if given, it must be normalize_words of this same text,
// and it is used only when look-alikes are on.
std::optional<std::string> match_word_list(const WordRule& rule, std::string_view text, const std::string* folded) {
  if (!rule.enabled || rule.list.empty()) return std::nullopt;
  if (rule.lookalikes) {
    // Folds here only when the caller brought no folded text; `own` must outlive the reference
    // bound to it on the next line.
    const std::string own = folded ? std::string() : normalize_words(text);
    const std::string& f = folded ? *folded : own;
    const std::string bare = without_spaces(f);
    for (const auto& term : rule.list) {
      if (folded_term_matches(f, bare, normalize_words(term))) return term;
    }
    return std::nullopt;
  }
  const std::string plain = base::to_lower(clean_text(text));
  for (const auto& term : rule.list) {
    const std::string t = base::to_lower(clean_text(base::trim(term)));
    // A term that is empty after cleaning is skipped, since it would be found at every position.
    if (!t.empty() && occurs_standalone(plain, t)) return term;
  }
  return std::nullopt;
}

// Asks the word rule alone, for a caller with no folded text at hand.
std::optional<std::string> find_blocked_term(const WordRule& rule, std::string_view text) {
  if (!rule.enabled || rule.list.empty()) return std::nullopt;
  return match_word_list(rule, text, nullptr);
}

FilterVerdict apply_chat_filter(const FilterConfig& config, const Actor& author, std::string_view text,
                                std::uint64_t emotes) {
  return apply_chat_filter(config, author.roles, text, emotes);
}

FilterVerdict apply_chat_filter(const FilterConfig& config, RoleSet roles, std::string_view text,
                                std::uint64_t emotes) {
  FilterVerdict verdict;
  // Comes before every rule, so exempt roles are not held to the length limit either.
  if (meets(roles, config.exempt_roles)) return verdict;

  // The length first: a message over the limit is deleted whatever else it
  // holds, so the text is folded only for a rule that could ask for more
  // than that, and a huge message costs no folding by default.
  const bool too_long = config.max_length != 0 && base::count_chars(text) > config.max_length;
  // A text of exactly the maximum length passes, and a maximum of 0 turns the limit off.
  if (too_long) {
    escalate(verdict, FilterVerdict{VerdictAction::Delete, 0, fmt::format("longer than {} characters", config.max_length)});
  }
  // The verdict is already Delete for a text that is too long, and escalate would ignore another
  // Delete or a Hold. Capitals, symbols and emotes do not ask this, as they need no folding.
  const auto worth_folding = [&](FilterAction action) {
    return !too_long || action == FilterAction::Timeout || action == FilterAction::Ban;
  };
  // Filled on the first call and kept, so the word and selling rules fold the text at most once
  // between them.
  std::optional<std::string> folded_text;
  const auto folded = [&]() -> const std::string& {
    if (!folded_text) folded_text = normalize_words(text);
    return *folded_text;
  };

  if (config.words.enabled && !config.words.list.empty() && worth_folding(config.words.action)) {
    // Null when look-alikes are off, because that branch compares the plain text and folding would
    // be wasted.
    if (auto term = match_word_list(config.words, text, config.words.lookalikes ? &folded() : nullptr)) {
      escalate(verdict,
               verdict_of(config.words.action, config.timeout_seconds, fmt::format("blocked term \"{}\"", *term)));
    }
  }

  if (config.solicitation.enabled && worth_folding(config.solicitation.action)) {
    if (auto phrase = find_solicitation(folded())) {
      escalate(verdict, verdict_of(config.solicitation.action, config.timeout_seconds,
                                   fmt::format("selling (\"{}\")", *phrase)));
    }
  }

  if (config.links.enabled && worth_folding(config.links.action)) {
    const std::vector<std::string> hosts = find_links(text);
    if (!hosts.empty()) {
      const std::vector<std::string> sites = allowed_sites(config.links.allow_domains);
      bool all_allowed = true;
      // One link outside the allowed sites is enough to fail the whole message.
      for (const auto& h : hosts) all_allowed = all_allowed && host_allowed(h, sites);
      bool refuse = false;
      // A newcomer's message with an unlisted link is at least held, even if another role of
      // theirs may post links. Without such a role the rule's own action is tried as well and
      // replaces the hold if stricter; when that action is Hold too, the tie keeps the
      // first-message reason.
      if ((roles & role::FIRST_TIME) && config.links.hold_first_time) {
        if (!all_allowed) {
          // An earlier rule's verdict is never milder than a hold, so it keeps its action and
          // reason.
          if (verdict.action == VerdictAction::Allow) {
            verdict.action = VerdictAction::Hold;
            verdict.reason = "first message has a link";
          }
          refuse = !meets(roles, config.links.allow_roles);
        }
      } else {
        // For everyone else an allowed role or a full set of allowed sites is enough.
        refuse = !(meets(roles, config.links.allow_roles) || all_allowed);
      }
      if (refuse) escalate(verdict, verdict_of(config.links.action, config.timeout_seconds, "link not allowed"));
    }
  }

  if (config.caps.enabled && too_many_capitals(config.caps, text)) {
    escalate(verdict, verdict_of(config.caps.action, config.timeout_seconds, "too many capitals"));
  }

  if (config.symbols.enabled && too_many_symbols(config.symbols, text)) {
    escalate(verdict, verdict_of(config.symbols.action, config.timeout_seconds, "too many symbols"));
  }

  // The count comes from the caller and is not taken from the text. With a maximum of 5, five
  // emotes pass and the sixth is too many.
  if (config.emotes.enabled && emotes > config.emotes.max) {
    escalate(verdict, verdict_of(config.emotes.action, config.timeout_seconds,
                                 fmt::format("more than {} emotes", config.emotes.max)));
  }
  return verdict;
}

}  // namespace corvalith::core
