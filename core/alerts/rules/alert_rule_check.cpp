/*
 * Decides whether an alert rule is acceptable and returns the first problem found, or nullopt. The
 * rule as a whole is checked first, then its looks go in order to validate_alert_timing, which
 * covers far more than timing. The small builders copy an id and a message into the matching
 * RuleError.
 */
#include "core/alerts/rules/alert_rule_check.hpp"

#include <algorithm>

#include "base/text/ascii.hpp"
#include "core/alerts/choice/variation_choice.hpp"
#include "core/alerts/rules/alert_variation_check.hpp"

namespace corvalith::core {

std::optional<RuleError> validate_alert_rule(const AlertRule& rule) {
  if (rule.kinds.empty()) return rule_error::NoKinds{};
  for (const auto& k : rule.kinds) {
    if (!is_alert_kind(k)) return rule_error::BadKind{k};
  }
  if (rule.variations.size() > kMaxRuleLooks) return rule_error::TooManyLooks{kMaxRuleLooks};
  // A look without a condition is the default. An empty list also ends here, since any_of is false
  // on an empty range.
  const bool has_default = std::any_of(rule.variations.begin(), rule.variations.end(),
                                       [](const Variation& v) { return !v.condition.has_value(); });
  if (!has_default) return rule_error::NoDefaultLook{};
  for (const auto& v : rule.variations) {
    if (auto e = validate_alert_timing(v)) return e;
  }
  return std::nullopt;
}

RuleError unknown_token_problem(std::string_view id, std::string_view name) {
  return rule_error::UnknownToken{std::string(id), std::string(name)};
}

RuleError look_problem(std::string_view id, std::string message) {
  return rule_error::LookProblem{std::string(id), std::move(message)};
}

RuleError custom_field_problem(std::string_view id, std::string message) {
  return rule_error::CustomFieldProblem{std::string(id), std::move(message)};
}

RuleError custom_html_problem(std::string_view id, std::string message) {
  return rule_error::CustomHtmlProblem{std::string(id), std::move(message)};
}

// Stops at the first unknown name in the order find_text_tokens gives them.
std::optional<RuleError> first_unknown_token(std::string_view id, std::string_view text, const TokenSet& custom) {
  for (const std::string& name : find_text_tokens(text)) {
    if (!is_known_alert_token(name, custom)) return unknown_token_problem(id, name);
  }
  return std::nullopt;
}

// Bytes of non-ASCII letters count as non-identifier. Empty text gives false, so a caller that
// needs a name must test for emptiness itself.
bool has_non_identifier_char(std::string_view text) noexcept {
  for (char c : text) {
    bool ok = base::is_ascii_alnum(c) || c == '-' || c == '_';
    if (!ok) return true;
  }
  return false;
}

}  // namespace corvalith::core
