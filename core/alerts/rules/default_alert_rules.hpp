// What a fresh installation alerts with before the streamer sets anything:
// one rule per alertable event kind with its default look and built-in
// sound; and the motion of a look stored without one.
#pragma once

#include <vector>
#include <optional>
#include <string_view>

#include "core/look/alert_motion.hpp"
#include "core/alerts/rules/alert_rule.hpp"

namespace corvalith::core {

// "follow", "sub", "gift", "bits", "superchat", "tip", "raid", "redeem".
std::vector<AlertRule> default_alert_rules();

Motion default_motion();

// One enabled rule for the kind, on every platform, with one default look
// (its id the rule's with "-default") and the kind's built-in sound.
AlertRule default_alert_rule(std::string_view id, std::string_view name, std::string_view kind,
                             std::string_view message);

// The built-in sound of an event kind: "glint" for a follow, ...
std::optional<std::string_view> builtin_sound_for_kind(std::string_view kind);

}  // namespace corvalith::core
