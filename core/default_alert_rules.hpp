// What a fresh installation alerts with before the streamer sets anything:
// one rule per alertable event kind with its default look and built-in
// sound; and the motion of a look stored without one.
#pragma once

#include <vector>

#include "core/alert_motion.hpp"
#include "core/alert_rule.hpp"

namespace corvalith::core {

// "follow", "sub", "gift", "bits", "superchat", "tip", "raid", "redeem".
std::vector<AlertRule> default_alert_rules();

Motion default_motion();

}  // namespace corvalith::core
