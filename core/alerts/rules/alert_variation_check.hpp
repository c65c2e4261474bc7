// The full check of one alert look before it is stored or installed: its
// ranges, its entrance and exit timing against its duration, the size of its
// custom HTML, its CSS, its custom fields and their values, the templates of
// its title and body, and its custom HTML. The first problem is the answer.
#pragma once

#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value_fwd.hpp"
#include "core/alerts/rules/alert_markup.hpp"
#include "core/alerts/rules/alert_rule.hpp"
#include "core/alerts/rules/alert_variation.hpp"

namespace corvalith::core {

inline constexpr std::size_t kMaxCustomFields = 32;

std::optional<RuleError> validate_alert_timing(const Variation& v);

// The keys of the variation's fields (its extra tokens), or the first problem
// with a field or a field value.
[[nodiscard]] std::expected<TokenSet, RuleError> check_custom_fields(std::string_view label, std::span<const CustomField> fields,
                                                      const std::map<std::string, json::Value>& values);

std::optional<RuleError> check_custom_field_value(std::string_view label, const CustomField& field,
                                                  const json::Value& value);

// The template parses and names only known tokens.
std::optional<RuleError> check_variation_template(std::string_view label, std::string_view text,
                                                  const TokenSet& custom);

}  // namespace corvalith::core
