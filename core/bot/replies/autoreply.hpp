// Auto-replies: streamer-written rules that answer a chat message matching
// a keyword, a whole word, an opening phrase or a pattern with a templated
// reply, held back by a rule-wide and a per-viewer cooldown. The stored rule,
// its compiled form, the first rule that applies to a message, the reply,
// and the cooldown book.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"
#include "core/model/actor.hpp"
#include "core/bot/replies/autoreply_error.hpp"
#include "core/model/platform.hpp"
#include "core/model/role_level.hpp"
#include "core/text/template.hpp"

namespace re2 {
class RE2;
}

namespace corvalith::core {

enum class MatchKind : std::uint8_t { Contains, Word, StartsWith, Regex };
CORVALITH_JSON_ENUM(MatchKind);

struct AutoReplyMatch {
  MatchKind kind = MatchKind::Contains;
  std::string text;
  bool case_sensitive = false;
  bool operator==(const AutoReplyMatch&) const = default;
};
CORVALITH_JSON_RECORD(AutoReplyMatch);

// The stored rule. `min_role` is written "everyone", "subs", "vips" or
// "mods"; "subscribers" reads as subs.
struct AutoReply {
  std::string id;
  std::string name;
  std::vector<Platform> platforms;  // empty: all
  bool enabled = true;
  AutoReplyMatch match;
  std::string reply;  // a message template
  std::uint32_t cooldown_s = 30;
  std::uint32_t user_cooldown_s = 120;
  RoleLevel min_role = RoleLevel::Everyone;
  bool only_when_live = true;
  bool operator==(const AutoReply&) const = default;
};
CORVALITH_JSON_RECORD(AutoReply);

struct CompiledAutoReply {
  AutoReply rule;
  std::string needle;                         // the prepared match text (not for regex)
  std::shared_ptr<const re2::RE2> pattern;    // regex only
  std::vector<TemplatePart> reply;
};

struct CompiledAutoReplies {
  std::vector<CompiledAutoReply> rules;                                // in stored order
  std::vector<std::pair<std::string, AutoReplyRuleError>> errors;     // rule id and why it failed
};

// The cooldown book, one per chat bot. Times are Unix ms.
struct AutoReplyCooldowns {
  std::map<std::pair<std::string, Platform>, std::int64_t> rules;  // last fired
  std::map<std::tuple<std::string, Platform, std::string>, std::pair<std::int64_t, std::int64_t>> viewers;  // last, expiry
};

inline constexpr std::size_t kAutoReplyRules = 100;
inline constexpr std::size_t kRuleBookEntries = 4096;
inline constexpr std::size_t kViewerBookEntries = 20000;

namespace rule_match {
struct NoMatch {
  bool operator==(const NoMatch&) const = default;
};
struct Cooldown {
  std::string rule_id;
  std::uint64_t seconds_left = 0;
  bool operator==(const Cooldown&) const = default;
};
struct Reply {
  std::string rule_id;
  std::string text;
  bool operator==(const Reply&) const = default;
};
}  // namespace rule_match

struct RuleMatch : std::variant<rule_match::NoMatch, rule_match::Cooldown, rule_match::Reply> {
  using variant::variant;
  using NoMatch = rule_match::NoMatch;
  using Cooldown = rule_match::Cooldown;
  using Reply = rule_match::Reply;
};

// Enabled, everyone, every platform, live only, 30 s per rule, 120 s per viewer.
AutoReply starter_auto_reply(std::string name, MatchKind kind, std::string match_text, std::string reply);

// The first 100 rules; later ones are ignored.
CompiledAutoReplies compile_autoreply_rules(std::span<const AutoReply> rules);

// The rule's compile error, if any.
std::optional<AutoReplyRuleError> validate_autoreply_rule(const AutoReply& rule);

// The first rule that is enabled, allows the platform, the sender's roles
// and the live state, and matches the text.
const CompiledAutoReply* find_autoreply_rule(std::span<const CompiledAutoReply> rules, Platform platform,
                                             const Actor& sender, std::string_view text, bool live);

bool autoreply_text_matches(const CompiledAutoReply& rule, std::string_view text);

// The reply with the extra values, {user}, {name} and {platform}, made safe
// to send to chat.
std::string render_autoreply_reply(const CompiledAutoReply& rule, Platform platform, const Actor& sender,
                                   const TemplateValues& extra);

// The sender's id, or the display name in lower case when there is none.
std::string autoreply_viewer_key(const Actor& sender);

// Whole seconds until the rule may fire again for this viewer (0: now).
std::uint64_t autoreply_cooldown_left(const AutoReplyCooldowns& book, const AutoReply& rule, Platform platform,
                                      std::string_view viewer_key, std::int64_t now);

void record_autoreply_fired(AutoReplyCooldowns& book, const AutoReply& rule, Platform platform,
                            std::string_view viewer_key, std::int64_t now);

// A changed or deleted rule starts afresh everywhere.
void forget_autoreply_cooldowns(AutoReplyCooldowns& book, std::string_view rule_id);

}  // namespace corvalith::core
