/*
 * Decides what an event earns in two separate steps: bonus_points looks only at the event's kind
 * and the settings, may_earn only at the person. loyalty_event_bonus drops disabled settings and
 * events that are not live first, then joins the two answers.
 */
#include "core/audience/loyalty_bonus.hpp"

#include <algorithm>

#include "core/chat/chat_send.hpp"
#include "core/alerts/choice/event_measures.hpp"

namespace corvalith::core {

namespace {

std::uint64_t bonus_points(const LoyaltyConfig& c, const EventKind& k) {
  if (std::holds_alternative<kind::Follow>(k)) return c.follow_bonus;
  if (std::holds_alternative<kind::Raid>(k)) return c.raid_bonus;
  // A gifted subscription earns nothing itself; gifts are paid through GiftBatch.
  if (const auto* s = std::get_if<kind::Subscription>(&k)) return s->gifted_by ? 0 : c.sub_bonus;
  if (const auto* g = std::get_if<kind::GiftBatch>(&k)) {
    const std::uint64_t product = static_cast<std::uint64_t>(c.sub_bonus) * g->count;  // fits: both are 32-bit
    // With a sub_bonus of 250, 5 gifts earn 1,250, while 100,000 gifts would earn 25,000,000 and
    // are cut to 1,000,000.
    return std::min(product, kMaxGiftBonus);
  }
  if (std::holds_alternative<kind::PlatformGift>(k) || std::holds_alternative<kind::PaidMessage>(k)) return c.tip_bonus;
  if (const auto* t = std::get_if<kind::Tip>(&k)) return t->status == TipStatus::Captured ? c.tip_bonus : 0;
  return 0;
}

bool may_earn(const Actor& a) {
  if (!a.id || a.anonymous || (a.roles & (role::BROADCASTER | role::BOT))) return false;
  // Both names are tested, since a bot may be known by either one.
  return !is_known_bot_name(a.login ? *a.login : a.display_name) && !is_known_bot_name(a.display_name);
}

}  // namespace

LoyaltyBonus loyalty_event_bonus(const LoyaltyConfig& config, const Event& event) {
  if (!config.enabled || event.origin != EventOrigin::Live) return {};
  const std::uint64_t points = bonus_points(config, event.kind);
  if (points == 0) return {};
  const Actor* a = event_person(event.kind);
  if (!a || !may_earn(*a)) return {std::nullopt, points};
  return {*a, points};
}

}  // namespace corvalith::core
