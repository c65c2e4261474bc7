/*
 * Gives alert rules their JSON form, the list of event kinds that can show an alert, and the
 * sentence for each way a rule can be refused. The checks return a RuleError that holds just the
 * data of the problem, and rule_validation_error_fmt turns it into text by visiting it with
 * ErrorText. is_alert_kind is the test validate_alert_rule runs on a rule's kinds.
 */
#include "core/alerts/rules/alert_rule.hpp"

#include <fmt/format.h>

#include "base/json/form.hpp"

namespace corvalith::core {

namespace json = ::corvalith::json;
using json::field;

// The quoted names are the keys in the JSON, so changing one affects rules already saved, while a
// C++ member can be renamed freely.
CORVALITH_JSON_RECORD_FORM(AlertRule, "AlertRule", field("id", &AlertRule::id), field("name", &AlertRule::name),
                           field("enabled", &AlertRule::enabled), field("kinds", &AlertRule::kinds),
                           field("platforms", &AlertRule::platforms, json::kDefault),
                           field("variations", &AlertRule::variations),
                           field("interrupt", &AlertRule::interrupt, json::kDefault))

namespace {

// Names are compared byte for byte, so "Tip" doesn't match "tip".
constexpr std::string_view kAlertKinds[] = {"follow", "subscription", "gift_batch", "platform_gift",
                                            "paid_message", "tip", "raid", "reward_redemption"};

// std::visit needs an overload for each alternative of RuleError, so an error type added without
// one doesn't compile.
struct ErrorText {
  std::string operator()(const rule_error::NoKinds&) const { return "the rule needs at least one event type"; }
  std::string operator()(const rule_error::BadKind& e) const {
    return fmt::format("'{}' isn't an event type that can show an alert", e.kind);
  }
  std::string operator()(const rule_error::TooManyLooks& e) const {
    return fmt::format("a rule can have up to {} looks", e.limit);
  }
  std::string operator()(const rule_error::NoDefaultLook&) const {
    return "the rule needs a default look (a variation without a condition)";
  }
  std::string operator()(const rule_error::BadTemplate& e) const {
    return fmt::format("variation '{}': {}", e.label, e.error);
  }
  std::string operator()(const rule_error::UnknownToken& e) const {
    // In a format string a doubled brace prints one brace, so token foo comes out as '{foo}'.
    return fmt::format("variation '{}': unknown token '{{{}}}'", e.label, e.token);
  }
  std::string operator()(const rule_error::BadVolume& e) const {
    return fmt::format("variation '{}': volume must be 0 to 100", e.label);
  }
  std::string operator()(const rule_error::BadDuration& e) const {
    return fmt::format("variation '{}': duration must be 1 to 60 seconds", e.label);
  }
  std::string operator()(const rule_error::BadWeight& e) const {
    return fmt::format("variation '{}': weight must be 0 to 1000", e.label);
  }
  std::string operator()(const rule_error::LookProblem& e) const {
    return fmt::format("variation '{}': {}", e.label, e.message);
  }
  std::string operator()(const rule_error::CustomHtmlTooLong& e) const {
    // The number is written out here, not carried by the error, so it has to change together with
    // the limit in validate_alert_timing.
    return fmt::format("variation '{}': custom HTML can be up to 20000 characters", e.label);
  }
  // Gets no "variation" prefix because the CSS check was given the look's name and its text
  // already has it.
  std::string operator()(const rule_error::PassedOn& e) const { return e.text; }
  std::string operator()(const rule_error::CustomFieldProblem& e) const {
    return fmt::format("variation '{}': {}", e.label, e.message);
  }
  std::string operator()(const rule_error::CustomHtmlProblem& e) const {
    return fmt::format("variation '{}': custom HTML {}", e.label, e.message);
  }
};

}  // namespace

std::string rule_validation_error_fmt(const RuleError& e) {
  // The cast hands std::visit the variant itself instead of the type derived from it.
  return std::visit(ErrorText{}, static_cast<const RuleError::variant&>(e));
}

bool is_alert_kind(std::string_view kind) {
  for (auto k : kAlertKinds) {
    if (k == kind) return true;
  }
  return false;
}

}  // namespace corvalith::core
