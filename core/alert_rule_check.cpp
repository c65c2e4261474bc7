/*
 * Validates an alert rule and returns the first problem found, or nullopt if there is none. The
 * looks are checked one by one only after the kinds, the number of looks and the default have
 * passed.
 */
#include "core/alert_rule_check.hpp"

#include <algorithm>

#include "core/alert_variation_check.hpp"

namespace corvalith::core {

std::optional<RuleError> validate_alert_rule(const AlertRule& rule) {
  if (rule.kinds.empty()) return rule_error::NoKinds{};
  for (const auto& k : rule.kinds) {
    if (!is_alert_kind(k)) return rule_error::BadKind{k};
  }
  if (rule.variations.size() > kMaxRuleLooks) return rule_error::TooManyLooks{kMaxRuleLooks};
  // A look without a condition is a default; one is enough, and several pass.
  const bool has_default = std::any_of(rule.variations.begin(), rule.variations.end(),
                                       [](const Variation& v) { return !v.condition.has_value(); });
  if (!has_default) return rule_error::NoDefaultLook{};
  for (const auto& v : rule.variations) {
    if (auto e = validate_alert_timing(v)) return e;
  }
  return std::nullopt;
}

}  // namespace corvalith::core
