// The check an alert rule passes before it is saved: its event kinds, the
// number of its looks, a default look, then every look in full.
#pragma once

#include <optional>

#include "core/alert_rule.hpp"

namespace corvalith::core {

std::optional<RuleError> validate_alert_rule(const AlertRule& rule);

}  // namespace corvalith::core
