/*
 * Turns a fixed table into the starting alert rules, passing each row to default_alert_rule in
 * table order, so the order of the rows is the order of the result.
 */
#include "core/default_alert_rules.hpp"

#include <array>

#include "core/settings_texts.hpp"

namespace corvalith::core {

namespace {

struct DefaultRule {
  std::string_view id;
  std::string_view name;
  std::string_view kind;
  std::string_view title;
};

// The id and the event kind are separate words: "bits" has the kind "platform_gift" and
// "superchat" has "paid_message". The titles are stored with their braces, unfilled.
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

}  // namespace corvalith::core
