// The chat filter: for one chat message, whether it may stand or which
// moderation action it draws, and why. Also the settings it runs on (the
// "filter" settings document) and the blocked-word matcher that the chat
// text-to-speech policy uses on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/declare.hpp"
#include "core/model/actor.hpp"

namespace corvalith::core {

// A 16-bit set of actor role flags; two sets meet when they share a bit.
using RoleSet = std::uint16_t;

enum class FilterAction : std::uint8_t { Delete, Timeout, Ban, Hold };
CORVALITH_JSON_ENUM(FilterAction);

struct WordRule {
  bool enabled = false;
  std::vector<std::string> list;
  bool lookalikes = false;  // match on the folded form
  FilterAction action = FilterAction::Delete;
  bool operator==(const WordRule&) const = default;
};
CORVALITH_JSON_RECORD(WordRule);

struct LinkRule {
  bool enabled = false;
  RoleSet allow_roles = 0;
  std::vector<std::string> allow_domains;
  FilterAction action = FilterAction::Delete;
  bool hold_first_time = true;  // hold a chatter's first message when it has a link
  bool operator==(const LinkRule&) const = default;
};
CORVALITH_JSON_RECORD(LinkRule);

struct CapsRule {
  bool enabled = false;
  std::uint64_t min_length = 0;  // fewest letters before the rule looks
  std::uint8_t max_percent = 0;
  FilterAction action = FilterAction::Delete;
  bool operator==(const CapsRule&) const = default;
};
CORVALITH_JSON_RECORD(CapsRule);

struct EmoteRule {
  bool enabled = false;
  std::uint64_t max = 0;
  FilterAction action = FilterAction::Delete;
  bool operator==(const EmoteRule&) const = default;
};
CORVALITH_JSON_RECORD(EmoteRule);

struct SymbolRule {
  bool enabled = false;
  std::uint8_t max_percent = 0;
  FilterAction action = FilterAction::Delete;
  bool operator==(const SymbolRule&) const = default;
};
CORVALITH_JSON_RECORD(SymbolRule);

struct SolicitationRule {
  bool enabled = false;
  FilterAction action = FilterAction::Delete;
  bool operator==(const SolicitationRule&) const = default;
};
CORVALITH_JSON_RECORD(SolicitationRule);

struct FilterConfig {
  WordRule words;
  LinkRule links;
  CapsRule caps;
  EmoteRule emotes;
  SymbolRule symbols;
  SolicitationRule solicitation;
  std::uint32_t timeout_seconds = 0;
  RoleSet exempt_roles = 0;
  std::uint64_t max_length = 500;  // characters; 0 turns the check off
  bool operator==(const FilterConfig&) const = default;
};
CORVALITH_JSON_RECORD(FilterConfig);

enum class VerdictAction : std::uint8_t { Allow, Delete, Timeout, Ban, Hold };

struct FilterVerdict {
  VerdictAction action = VerdictAction::Allow;
  std::uint32_t seconds = 0;  // with Timeout only
  std::string reason;         // empty with Allow
  bool operator==(const FilterVerdict&) const = default;
};

inline constexpr std::uint32_t kMaxTimeoutSeconds = 1'209'600;  // 14 days

FilterVerdict apply_chat_filter(const FilterConfig& config, const Actor& author, std::string_view text,
                                std::uint64_t emotes);
// The same for an author known by role flags, the only thing of the author
// the rules read.
FilterVerdict apply_chat_filter(const FilterConfig& config, RoleSet roles, std::string_view text,
                                std::uint64_t emotes);

// The first term of the list found in the text, as written in the list.
std::optional<std::string> find_blocked_term(const WordRule& rule, std::string_view text);

// The word rule's matcher; `folded` is normalize_words(text), needed only
// with look-alikes on.
std::optional<std::string> match_word_list(const WordRule& rule, std::string_view text,
                                           const std::string* folded);

// The built-in solicitation phrases, as written and folded.
struct SolicitationPhrase {
  std::string_view phrase;
  std::string_view folded;
};
std::span<const SolicitationPhrase> solicitation_phrases() noexcept;

}  // namespace corvalith::core
