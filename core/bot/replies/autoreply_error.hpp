// Why an auto-reply rule cannot be used, with the text the routes show.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "core/text/template.hpp"

namespace corvalith::core {

namespace autoreply_error {
struct Name {
  bool operator==(const Name&) const = default;
};
struct MatchText {
  bool operator==(const MatchText&) const = default;
};
struct PatternProblem {
  std::uint64_t position = 1;  // character, from 1
  std::string description;
  bool operator==(const PatternProblem&) const = default;
};
struct PatternTooComplex {
  bool operator==(const PatternTooComplex&) const = default;
};
struct PatternMatchesAll {
  bool operator==(const PatternMatchesAll&) const = default;
};
struct ReplyEmpty {
  bool operator==(const ReplyEmpty&) const = default;
};
struct ReplyTooLong {
  std::uint64_t chars = 0;
  bool operator==(const ReplyTooLong&) const = default;
};
struct ReplyTemplate {
  TemplateError error;
};
struct Cooldown {
  std::string field;  // "cooldown_s" or "user_cooldown_s"
  bool operator==(const Cooldown&) const = default;
};
}  // namespace autoreply_error

struct AutoReplyRuleError
    : std::variant<autoreply_error::Name, autoreply_error::MatchText, autoreply_error::PatternProblem,
                   autoreply_error::PatternTooComplex, autoreply_error::PatternMatchesAll, autoreply_error::ReplyEmpty,
                   autoreply_error::ReplyTooLong, autoreply_error::ReplyTemplate, autoreply_error::Cooldown> {
  using variant::variant;
};

// "name: write 1 to 60 characters.", "reply: write what the bot says.", ...
std::string autoreply_rule_error_text(const AutoReplyRuleError& error);

}  // namespace corvalith::core
