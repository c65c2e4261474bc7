/*
 * Finds the rule that answers a chat message, renders its reply and keeps the times that hold
 * rules back. Rules come in compiled, and the first one to pass the gates and match is handed back
 * without a look at the cooldowns. The caller then asks autoreply_cooldown_left, renders, and
 * calls record_autoreply_fired. The functions share no state beyond the AutoReplyCooldowns book
 * passed in, whose two maps are trimmed before each insert.
 */
#include "core/bot/replies/autoreply.hpp"

#include <algorithm>
#include <limits>

#include <re2/re2.h>

#include "base/json/form.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "core/bot/replies/autoreply_rules.hpp"
#include "core/model/platform.hpp"
#include "core/chat/chat_send.hpp"

namespace corvalith::core {

CORVALITH_JSON_ENUM_FORM(MatchKind, "contains", "word", "starts_with", "regex")

CORVALITH_JSON_RECORD_FORM(AutoReplyMatch, "AutoReplyMatch", json::field("kind", &AutoReplyMatch::kind),
                           json::field("text", &AutoReplyMatch::text),
                           json::field("case_sensitive", &AutoReplyMatch::case_sensitive, json::kDefault))

CORVALITH_JSON_RECORD_FORM(AutoReply, "AutoReply", json::field("id", &AutoReply::id, json::kDefault),
                           json::field("name", &AutoReply::name),
                           json::field("platforms", &AutoReply::platforms, json::kDefault),
                           json::field("enabled", &AutoReply::enabled, json::kDefault),
                           json::field("match", &AutoReply::match), json::field("reply", &AutoReply::reply),
                           json::field("cooldown_s", &AutoReply::cooldown_s, json::kDefault),
                           json::field("user_cooldown_s", &AutoReply::user_cooldown_s, json::kDefault),
                           json::field("min_role", &AutoReply::min_role, json::kDefault),
                           json::field("only_when_live", &AutoReply::only_when_live, json::kDefault))

namespace {

bool word_char(char32_t c) { return c == U'_' || base::is_alphanumeric(c); }

// The character that ends just before byte `at`.
char32_t char_before(std::string_view text, std::size_t at) {
  // `at` must be above 0, since the first step back is unconditional. For a two-byte character
  // ending at 2, p goes to 1, a continuation byte, then to 0, where decoding starts.
  std::size_t p = at;
  do {
    --p;
  } while (p > 0 && at - p < 4 && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80);
  return base::decode_utf8(text, p).scalar;
}

// An edge of the needle needs a boundary only when its own character there is a word character:
// "hi" is refused inside "this", while "!lurk" is found in "brb!lurk". A refused hit moves the
// search on by one byte, so overlapping hits are tried too.
bool word_match(std::string_view message, std::string_view needle) {
  const bool word_start = word_char(base::decode_utf8(needle, 0).scalar);
  const bool word_end = word_char(char_before(needle, needle.size()));
  for (std::size_t at = message.find(needle); at != std::string_view::npos; at = message.find(needle, at + 1)) {
    std::size_t end = at + needle.size();
    if (word_start && at > 0 && word_char(char_before(message, at))) continue;
    if (word_end && end < message.size() && word_char(base::decode_utf8(message, end).scalar)) continue;
    return true;
  }
  return false;
}

// The message in the forms the rules compare, made once per message.
struct PreparedMessage {
  std::string_view raw;
  std::optional<std::string> folded, cased, regex_text;
  const std::string& keyword_text(bool case_sensitive) {
    auto& slot = case_sensitive ? cased : folded;
    if (!slot) slot = normalize_whitespace(raw, case_sensitive);
    return *slot;
  }
  // Patterns see the text with its letter case and runs of spaces kept; ignoring case is left to
  // the RE2 options set in compile_autoreply.
  const std::string& pattern_text() {
    if (!regex_text) regex_text = base::nfkc(base::take_chars(raw, 2000));
    return *regex_text;
  }
};

bool text_matches(const CompiledAutoReply& rule, PreparedMessage& msg) {
  if (rule.rule.match.kind == MatchKind::Regex) {
    return rule.pattern && RE2::PartialMatch(msg.pattern_text(), *rule.pattern);
  }
  // An empty needle would be found in every message.
  if (rule.needle.empty()) return false;
  const std::string& text = msg.keyword_text(rule.rule.match.case_sensitive);
  switch (rule.rule.match.kind) {
    case MatchKind::Contains: return text.find(rule.needle) != std::string::npos;
    case MatchKind::StartsWith: return text.starts_with(rule.needle);
    case MatchKind::Word: return word_match(text, rule.needle);
    case MatchKind::Regex: break;
  }
  return false;
}

// The 128-bit difference can't overflow. A clock set back gives 0, so the full wait applies
// instead of a negative age.
std::int64_t elapsed_ms(std::int64_t now, std::int64_t then) {
  __int128 d = static_cast<__int128>(now) - then;
  if (d < 0) return 0;
  return d > std::numeric_limits<std::int64_t>::max() ? std::numeric_limits<std::int64_t>::max()
                                                      : static_cast<std::int64_t>(d);
}

// Bulk trimming once a bound is reached: what has run out, then the older
// half by time, then single entries.
template <class Map, class Time, class Expired>
void trim_book(Map& map, std::size_t bound, Time time_of, Expired expired) {
  // Leaves fewer than `bound` entries, so the insert that follows ends at `bound` at most.
  if (map.size() < bound) return;
  std::erase_if(map, expired);
  if (map.size() >= bound) {
    std::vector<std::int64_t> times;
    times.reserve(map.size());
    for (const auto& entry : map) times.push_back(time_of(entry));
    // Entries as old as the median go too: with 4,096 distinct times the median is the 2,049th, so
    // 2,047 stay; with all times equal, none stay.
    auto mid = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), mid, times.end());
    const std::int64_t median = *mid;
    std::erase_if(map, [&](const auto& entry) { return time_of(entry) <= median; });
  }
  while (map.size() >= bound) map.erase(map.begin());
}

}  // namespace

AutoReply starter_auto_reply(std::string name, MatchKind kind, std::string match_text, std::string reply) {
  AutoReply r;
  r.name = std::move(name);
  r.match = {kind, std::move(match_text), false};
  r.reply = std::move(reply);
  return r;
}

CompiledAutoReplies compile_autoreply_rules(std::span<const AutoReply> rules) {
  CompiledAutoReplies out;
  // The limit counts rules read, not rules that compile: with 3 bad ones in the first 100 there
  // are 97 rules and 3 errors, and the 101st doesn't move up.
  for (std::size_t i = 0; i < rules.size() && i < kAutoReplyRules; ++i) {
    auto compiled = compile_autoreply(rules[i]);
    if (compiled) {
      out.rules.push_back(std::move(*compiled));
    } else {
      out.errors.emplace_back(rules[i].id, std::move(compiled.error()));
    }
  }
  return out;
}

std::optional<AutoReplyRuleError> validate_autoreply_rule(const AutoReply& rule) {
  auto compiled = compile_autoreply(rule);
  if (compiled) return std::nullopt;
  return std::move(compiled.error());
}

bool autoreply_text_matches(const CompiledAutoReply& rule, std::string_view text) {
  PreparedMessage msg{text, {}, {}, {}};
  return text_matches(rule, msg);
}

// The result points into `rules`, so it holds only while the caller keeps that storage unchanged.
// The cheap gates come first; the text is normalised only for a rule that passes them.
const CompiledAutoReply* find_autoreply_rule(std::span<const CompiledAutoReply> rules, Platform platform,
                                             const Actor& sender, std::string_view text, bool live) {
  PreparedMessage msg{text, {}, {}, {}};
  for (const auto& r : rules) {
    const AutoReply& a = r.rule;
    if (!a.enabled) continue;
    if (!a.platforms.empty() && std::find(a.platforms.begin(), a.platforms.end(), platform) == a.platforms.end()) continue;
    if (!meets_role_level(sender.roles, a.min_role)) continue;
    if (!live && a.only_when_live) continue;
    if (text_matches(r, msg)) return &r;
  }
  return nullptr;
}

std::string render_autoreply_reply(const CompiledAutoReply& rule, Platform platform, const Actor& sender,
                                   const TemplateValues& extra) {
  // The built-in values are set after the copy, so a "user" in `extra` can't replace the sender's
  // name. Cleaning runs on the finished text, which covers the inserted values as well.
  TemplateValues values = extra;
  values.insert_or_assign("user", sender.display_name);
  values.insert_or_assign("name", sender.display_name);
  values.insert_or_assign("platform", std::string(platform_label(platform)));
  return sanitize_chat_text(render_template(rule.reply, values));
}

std::string autoreply_viewer_key(const Actor& sender) {
  return sender.id ? *sender.id : base::to_lower(sender.display_name);
}

std::uint64_t autoreply_cooldown_left(const AutoReplyCooldowns& book, const AutoReply& rule, Platform platform,
                                      std::string_view viewer_key, std::int64_t now) {
  // Elapsed seconds are rounded down, so the wait is rounded up: 1,999 ms after firing, a 5-second
  // wait still shows 4. The longer of the two waits wins, and a viewer's own wait has no 5-second
  // floor.
  std::int64_t left = 0;
  if (auto it = book.rules.find({rule.id, platform}); it != book.rules.end()) {
    // Once it has fired, a rule waits at least 5 seconds.
    left = std::int64_t{std::max<std::uint32_t>(rule.cooldown_s, 5)} - elapsed_ms(now, it->second) / 1000;
  }
  if (auto it = book.viewers.find({rule.id, platform, std::string(viewer_key)}); it != book.viewers.end()) {
    left = std::max(left, std::int64_t{rule.user_cooldown_s} - elapsed_ms(now, it->second.first) / 1000);
  }
  return left > 0 ? static_cast<std::uint64_t>(left) : 0;
}

void record_autoreply_fired(AutoReplyCooldowns& book, const AutoReply& rule, Platform platform,
                            std::string_view viewer_key, std::int64_t now) {
  // A day equals the longest cooldown_s that compile_autoreply accepts, so a time dropped here as
  // run out no longer holds its rule back.
  trim_book(
      book.rules, kRuleBookEntries, [](const auto& e) { return e.second; },
      [&](const auto& e) { return elapsed_ms(now, e.second) >= 86'400'000; });
  book.rules[{rule.id, platform}] = now;
  trim_book(
      book.viewers, kViewerBookEntries, [](const auto& e) { return e.second.first; },
      [&](const auto& e) { return e.second.second <= now; });
  // The stored expiry only guides trimming; autoreply_cooldown_left works from the firing time and
  // the rule's present user_cooldown_s. Near the top of the range it is capped rather than
  // wrapped.
  std::int64_t expiry;
  if (__builtin_add_overflow(now, std::int64_t{rule.user_cooldown_s} * 1000, &expiry)) {
    expiry = std::numeric_limits<std::int64_t>::max();
  }
  book.viewers[{rule.id, platform, std::string(viewer_key)}] = {now, expiry};
}

void forget_autoreply_cooldowns(AutoReplyCooldowns& book, std::string_view rule_id) {
  std::erase_if(book.rules, [&](const auto& e) { return e.first.first == rule_id; });
  std::erase_if(book.viewers, [&](const auto& e) { return std::get<0>(e.first) == rule_id; });
}

}  // namespace corvalith::core
