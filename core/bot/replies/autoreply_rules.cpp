/*
 * Checks a stored rule and turns it into its compiled form, and decides what a chat message gets.
 * Keyword needles and messages both pass through normalize_whitespace, which is what lets them be
 * compared byte by byte, so a change there shifts both sides at once. match_autoreply strings
 * together the search, the cooldown check, the reply and the record of the firing, and changes the
 * caller's book in that last step alone.
 */
#include "core/bot/replies/autoreply_rules.hpp"

#include <fmt/format.h>
#include <re2/re2.h>

#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "base/text/whitespace.hpp"

namespace corvalith::core {
namespace {

// Compiled program and lazy search cache together.
constexpr std::int64_t kPatternMemory = 262'144 + 524'288;

std::string_view describe(RE2::ErrorCode code) {
  switch (code) {
    case RE2::ErrorBadEscape: return "bad escape sequence";
    case RE2::ErrorBadCharClass: return "bad character class";
    case RE2::ErrorBadCharRange: return "bad character class range";
    case RE2::ErrorMissingBracket: return "missing closing ]";
    case RE2::ErrorMissingParen: return "missing closing )";
    case RE2::ErrorUnexpectedParen: return "unexpected closing )";
    case RE2::ErrorTrailingBackslash: return "trailing \\ at end of the pattern";
    case RE2::ErrorRepeatArgument: return "nothing to repeat";
    case RE2::ErrorRepeatSize: return "bad repetition count";
    case RE2::ErrorRepeatOp: return "bad repetition operator";
    case RE2::ErrorBadPerlOp: return "bad group or flag";
    case RE2::ErrorBadUTF8: return "invalid UTF-8";
    case RE2::ErrorBadNamedCapture: return "bad named group";
    default: return "it can't be used";
  }
}

// 1-based character position of a byte offset; inside a character counts as 1.
std::uint64_t char_position(std::string_view text, std::size_t byte) {
  if (byte > text.size()) return 1;
  std::uint64_t n = 1;
  // In "é[" the bracket sits at byte offset 2 and gives position 2, where counting bytes would
  // give 3.
  for (auto it = base::Utf8Chars{text}.begin(); it != base::Utf8Chars{text}.end(); ++it) {
    if (it.offset() == byte) return n;
    if (it.offset() > byte) return 1;
    ++n;
  }
  return byte == text.size() ? n : 1;
}

// Each character is lowered on its own, so its neighbours can't make needle and message differ.
// The range 128 to 191 skips the library call because it holds no capital letters.
void append_lower(std::string& out, char32_t c) {
  if (c >= U'A' && c <= U'Z') {
    out.push_back(static_cast<char>(c - U'A' + U'a'));
  } else if (c >= 192) {
    std::string one;
    base::append_utf8(one, c);
    out += base::to_lower(one);
  } else {
    base::append_utf8(out, c);
  }
}

}  // namespace

std::string autoreply_rule_error_text(const AutoReplyRuleError& error) {
  struct Text {
    std::string operator()(const autoreply_error::Name&) const { return "name: write 1 to 60 characters."; }
    std::string operator()(const autoreply_error::MatchText&) const {
      return "match.text: write what to look for, 1 to 200 characters.";
    }
    std::string operator()(const autoreply_error::PatternProblem& e) const {
      return fmt::format("match.text: the pattern has a problem at character {}: {}.", e.position, e.description);
    }
    std::string operator()(const autoreply_error::PatternTooComplex&) const {
      return "match.text: this pattern is too complex. Make it shorter or simpler.";
    }
    std::string operator()(const autoreply_error::PatternMatchesAll&) const {
      return "match.text: this pattern matches every message. Make it more specific.";
    }
    std::string operator()(const autoreply_error::ReplyEmpty&) const { return "reply: write what the bot says."; }
    std::string operator()(const autoreply_error::ReplyTooLong& e) const {
      return fmt::format("reply: {} characters is too long; replies can be up to 500.", e.chars);
    }
    std::string operator()(const autoreply_error::ReplyTemplate& e) const { return "reply: " + template_error_text(e.error); }
    std::string operator()(const autoreply_error::Cooldown& e) const { return e.field + ": use 0 to 86400 seconds."; }
  };
  // The cast hands std::visit the variant base. Text has no catch-all, so a new error kind won't
  // compile until it gets a text.
  return std::visit(Text{}, static_cast<const AutoReplyRuleError::variant&>(error));
}

std::string normalize_whitespace(std::string_view text, bool case_sensitive) {
  // The cut comes before NFKC, which bounds the work; the result can still pass 2,000 characters,
  // as one ligature may become two letters.
  std::string norm = base::nfkc(base::take_chars(text, 2000));
  std::string out;
  out.reserve(norm.size());
  bool gap = false;
  for (char32_t c : base::Utf8Chars{norm}) {
    if (c <= 32 || (c >= 127 && c <= 159) || base::is_white_space(c)) {
      // A gap is only noted here and written before the next visible character, so "  a \t b "
      // gives "a b": the leading gap finds `out` empty, and the trailing one is never written.
      gap = !out.empty();
      continue;
    }
    if (gap) out.push_back(' ');
    gap = false;
    if (case_sensitive) {
      base::append_utf8(out, c);
    } else {
      append_lower(out, c);
    }
  }
  return out;
}

std::expected<CompiledAutoReply, AutoReplyRuleError> compile_autoreply(const AutoReply& rule) {
  // The checks run in a fixed order and the first failure is returned, so a rule with two faults
  // reports one. Outer spaces don't count towards the name's length.
  std::size_t name_chars = base::count_chars(base::trim(rule.name));
  if (name_chars == 0 || name_chars > 60) return std::unexpected(autoreply_error::Name{});
  // Here outer spaces do count: 200 letters with a space on each side make 202 and are refused.
  if (base::trim(rule.match.text).empty() || base::count_chars(rule.match.text) > 200) {
    return std::unexpected(autoreply_error::MatchText{});
  }
  if (base::trim(rule.reply).empty()) return std::unexpected(autoreply_error::ReplyEmpty{});
  if (std::size_t n = base::count_chars(rule.reply); n > 500) return std::unexpected(autoreply_error::ReplyTooLong{n});
  auto reply = parse_template(rule.reply);
  if (!reply) {
    AutoReplyRuleError error{std::in_place_type<autoreply_error::ReplyTemplate>, std::move(reply.error())};
    return std::unexpected(std::move(error));
  }
  // record_autoreply_fired may drop rule times after 86,400 seconds, so raising this cap means
  // raising that age too, or a full book could lose a wait that still runs.
  if (rule.cooldown_s > 86'400) return std::unexpected(autoreply_error::Cooldown{"cooldown_s"});
  if (rule.user_cooldown_s > 86'400) return std::unexpected(autoreply_error::Cooldown{"user_cooldown_s"});

  CompiledAutoReply out;
  out.rule = rule;
  out.reply = std::move(*reply);
  if (rule.match.kind != MatchKind::Regex) {
    out.needle = normalize_whitespace(rule.match.text, rule.match.case_sensitive);
    return out;
  }
  RE2::Options options;
  options.set_encoding(RE2::Options::EncodingUTF8);
  options.set_case_sensitive(rule.match.case_sensitive);
  options.set_max_mem(kPatternMemory);
  options.set_log_errors(false);
  // RE2 objects can't be copied, so copies of the compiled rule share one pattern.
  auto re = std::make_shared<RE2>(rule.match.text, options);
  if (!re->ok()) {
    if (re->error_code() == RE2::ErrorPatternTooLarge) return std::unexpected(autoreply_error::PatternTooComplex{});
    // error_arg is the offending piece: for "ab[cd" it is "[cd", found at byte 2, so character 3.
    // With no piece to find, the position falls back to 1.
    std::size_t at = rule.match.text.find(re->error_arg());
    std::uint64_t position = re->error_arg().empty() || at == std::string::npos ? 1 : char_position(rule.match.text, at);
    return std::unexpected(autoreply_error::PatternProblem{position, std::string(describe(re->error_code()))});
  }
  // A pattern such as "a*" that matches empty text would be found in every message.
  if (RE2::PartialMatch("", *re)) return std::unexpected(autoreply_error::PatternMatchesAll{});
  out.pattern = std::move(re);
  return out;
}

RuleMatch match_autoreply(std::span<const CompiledAutoReply> rules, AutoReplyCooldowns& book, Platform platform,
                          const Actor& sender, std::string_view text, bool live, const TemplateValues& values,
                          std::int64_t now) {
  const CompiledAutoReply* rule = find_autoreply_rule(rules, platform, sender, text, live);
  if (!rule) return RuleMatch::NoMatch{};
  const std::string viewer = autoreply_viewer_key(sender);
  // A rule on cooldown ends the search: later rules that would match aren't tried.
  if (std::uint64_t left = autoreply_cooldown_left(book, rule->rule, platform, viewer, now); left > 0) {
    return RuleMatch::Cooldown{rule->rule.id, left};
  }
  std::string reply = render_autoreply_reply(*rule, platform, sender, values);
  // An empty reply leaves before the record, so it starts no cooldown.
  if (reply.empty()) return RuleMatch::NoMatch{};
  record_autoreply_fired(book, rule->rule, platform, viewer, now);
  return RuleMatch::Reply{rule->rule.id, std::move(reply)};
}

// {game} isn't among the values render_autoreply_reply sets; it has to come from the caller's
// `values`.
std::vector<AutoReply> autoreply_starters() {
  return {starter_auto_reply("Discord link", MatchKind::Word, "discord",
                             "Join the Discord: https://discord.gg/your-invite"),
          starter_auto_reply("What game", MatchKind::Contains, "what game", "@{user} we're playing {game} right now."),
          starter_auto_reply("Greeting", MatchKind::StartsWith, "hello", "Welcome in, {user}!")};
}

}  // namespace corvalith::core
