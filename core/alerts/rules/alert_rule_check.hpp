// The check an alert rule passes before it is saved: its event kinds, the
// number of its looks, a default look, then every look in full.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/alerts/rules/alert_markup.hpp"
#include "core/alerts/rules/alert_rule.hpp"
#include "core/text/template.hpp"

namespace corvalith::core {

std::optional<RuleError> validate_alert_rule(const AlertRule& rule);

RuleError unknown_token_problem(std::string_view id, std::string_view name);
RuleError look_problem(std::string_view id, std::string message);
RuleError custom_field_problem(std::string_view id, std::string message);
RuleError custom_html_problem(std::string_view id, std::string message);

// The first placeholder of the text that is neither a built-in alert token
// nor one of the look's custom fields.
std::optional<RuleError> first_unknown_token(std::string_view id, std::string_view text, const TokenSet& custom);

// A byte that is not an ASCII letter, digit, "-" or "_".
bool has_non_identifier_char(std::string_view text) noexcept;

}  // namespace corvalith::core
