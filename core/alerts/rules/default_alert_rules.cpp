/*
 * Builds the alert rules from a constant table. default_alert_rules walks the table in order and
 * hands each row to default_alert_rule, which puts one look into one enabled rule and asks
 * builtin_sound_for_kind for the sound. No state is kept, so each call returns fresh rules that
 * the caller owns.
 */
#include "core/alerts/rules/default_alert_rules.hpp"

#include <array>

#include "core/alerts/choice/variation_choice.hpp"
#include "core/alerts/rules/default_alert_rules.hpp"

namespace corvalith::core {

namespace {

struct DefaultRule {
  std::string_view id;
  std::string_view name;
  std::string_view kind;
  std::string_view title;
};

// Row order is the order of the returned rules. The id is also the stem of the look's id, so "tip"
// yields "tip-default". A kind must be spelled as in builtin_sound_for_kind, or its look gets no
// sound there.
constexpr std::array<DefaultRule, 8> kRules = {{
    {"follow", "Follows", "follow", "{name} followed!"},
    {"sub", "Subscriptions", "subscription", "{name} subscribed for {months_text}!"},
    {"gift", "Gifted subs", "gift_batch", "{name} gifted {count_text}!"},
    {"bits", "Bits and KICKs", "platform_gift", "{name} sent {value}!"},
    {"superchat", "Super Chats", "paid_message", "{name} sent {amount}!"},
    {"tip", "Tips", "tip", "{name} tipped {amount}!"},
    {"raid", "Raids", "raid", "{name} is raiding with {viewers_text}!"},
    {"redeem", "Channel points", "reward_redemption", "{name} redeemed {reward}"},
}};

}  // namespace

std::vector<AlertRule> default_alert_rules() {
  std::vector<AlertRule> out;
  out.reserve(kRules.size());
  for (const auto& r : kRules) out.push_back(default_alert_rule(r.id, r.name, r.kind, r.title));
  return out;
}

Motion default_motion() { return Motion{}; }

// Matches the exact, case-sensitive kind; an unlisted one gives nullopt.
std::optional<std::string_view> builtin_sound_for_kind(std::string_view kind) {
  if (kind == "follow") return "glint";
  if (kind == "subscription") return "cascade";
  if (kind == "gift_batch") return "bloom";
  if (kind == "platform_gift" || kind == "paid_message" || kind == "tip") return "tally";
  if (kind == "raid") return "lift";
  if (kind == "reward_redemption") return "pebble";
  return std::nullopt;
}

AlertRule default_alert_rule(std::string_view id, std::string_view name, std::string_view kind,
                             std::string_view message) {
  AlertRule rule;
  rule.id = std::string(id);
  rule.name = std::string(name);
  rule.enabled = true;
  rule.kinds = {std::string(kind)};
  rule.interrupt = false;
  Variation look = default_variation(std::string(id) + "-default", message);
  // For "raid" this stores "builtin:lift"; without a match the look keeps the sound
  // default_variation gave it.
  if (auto sound = builtin_sound_for_kind(kind)) look.sound = "builtin:" + std::string(*sound);
  rule.variations = {std::move(look)};
  return rule;
}

}  // namespace corvalith::core
