// An alert rule: for which event kinds and platforms an alert shows, with
// which looks, and whether it pushes the alert on screen aside. Also the
// rule's errors, whose texts the streamer sees when a rule is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/declare.hpp"
#include "core/alerts/rules/alert_variation.hpp"
#include "core/model/platform.hpp"

namespace corvalith::core {

struct AlertRule {
  std::string id;
  std::string name;
  bool enabled = false;
  std::vector<std::string> kinds;    // event kind names ("follow", "tip", ...)
  std::vector<Platform> platforms;   // empty: every platform
  std::vector<Variation> variations;
  bool interrupt = false;  // replaces the alert playing instead of waiting
  bool operator==(const AlertRule&) const = default;
};
CORVALITH_JSON_RECORD(AlertRule);

inline constexpr std::size_t kMaxRuleLooks = 20;

// Why a rule or one of its looks is refused. `label` names the look.
namespace rule_error {
struct NoKinds {};
struct BadKind {
  std::string kind;
};
struct TooManyLooks {
  std::size_t limit = kMaxRuleLooks;
};
struct NoDefaultLook {};
struct BadTemplate {
  std::string label;
  std::string error;  // the template error's text
};
struct UnknownToken {
  std::string label;
  std::string token;
};
struct BadVolume {
  std::string label;
};
struct BadDuration {
  std::string label;
};
struct BadWeight {
  std::string label;
};
struct LookProblem {
  std::string label;
  std::string message;
};
struct CustomHtmlTooLong {
  std::string label;
};
// A check's text that already says everything (the CSS check's).
struct PassedOn {
  std::string text;
};
struct CustomFieldProblem {
  std::string label;
  std::string message;
};
struct CustomHtmlProblem {
  std::string label;
  std::string message;
};
}  // namespace rule_error

struct RuleError
    : std::variant<rule_error::NoKinds, rule_error::BadKind, rule_error::TooManyLooks, rule_error::NoDefaultLook,
                   rule_error::BadTemplate, rule_error::UnknownToken, rule_error::BadVolume, rule_error::BadDuration,
                   rule_error::BadWeight, rule_error::LookProblem, rule_error::CustomHtmlTooLong,
                   rule_error::PassedOn, rule_error::CustomFieldProblem, rule_error::CustomHtmlProblem> {
  using variant::variant;
};

// "the rule needs at least one event type", "variation 'Big': volume must be 0 to 100", ...
std::string rule_validation_error_fmt(const RuleError& e);

// The event kinds that can show an alert.
bool is_alert_kind(std::string_view kind);

}  // namespace corvalith::core
