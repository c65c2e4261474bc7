// The auto-reply rule check that turns a saved rule into a matchable one,
// with the texts of its refusals; the match text every keyword rule and
// message is compared in; the per-message decision; and the starter rules.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/bot/replies/autoreply.hpp"

namespace corvalith::core {

[[nodiscard]] std::expected<CompiledAutoReply, AutoReplyRuleError> compile_autoreply(const AutoReply& rule);

// The first 2,000 characters in NFKC, runs of white space and control
// characters as one space (none at the ends), lower case unless
// `case_sensitive`.
std::string normalize_whitespace(std::string_view text, bool case_sensitive);

// The whole road for one chat message: the first rule that applies, its
// cooldowns, its reply; a reply fired is recorded in the book.
RuleMatch match_autoreply(std::span<const CompiledAutoReply> rules, AutoReplyCooldowns& book, Platform platform,
                          const Actor& sender, std::string_view text, bool live, const TemplateValues& values,
                          std::int64_t now);

// The three rules offered to new users.
std::vector<AutoReply> autoreply_starters();

}  // namespace corvalith::core
