/*
 * Decides what announces an event, along two separate paths. The rule path filters by origin and
 * kind, then walks the rules in order until one has a fitting look. The design path maps the event
 * to a slot, then searches the platform's looks and the general ones, each through the slot's
 * fallbacks. Both return pointers into the caller's rules or design, which must outlive the result
 * and stay unmodified while it is used.
 */
#include "core/alerts/choice/alert_select.hpp"

#include <algorithm>
#include <array>

#include "core/alerts/choice/variation_choice.hpp"

namespace corvalith::core {

bool is_alertable(const Event& event) {
  const EventKind& k = event.kind;
  if (std::holds_alternative<kind::Follow>(k) || std::holds_alternative<kind::Raid>(k) ||
      std::holds_alternative<kind::GiftBatch>(k) || std::holds_alternative<kind::PlatformGift>(k) ||
      std::holds_alternative<kind::PaidMessage>(k) || std::holds_alternative<kind::RewardRedemption>(k)) {
    return true;
  }
  // A gifted subscription is announced by its gift batch.
  if (const auto* s = std::get_if<kind::Subscription>(&k)) return !s->gifted_by;
  // Only a captured tip alerts, so pending, refunded and disputed ones stay silent.
  if (const auto* t = std::get_if<kind::Tip>(&k)) return t->status == TipStatus::Captured;
  return false;
}

std::optional<SelectedRule> select_alert_rule(std::span<const AlertRule> rules, const Event& event, std::uint64_t& seed) {
  if (event.origin == EventOrigin::Backfill || !is_alertable(event) || rules.empty()) return std::nullopt;
  const std::string_view kind = event_kind_name(event.kind);
  for (const AlertRule& rule : rules) {
    // A rule without kinds matches nothing, whereas an empty platform list below matches every
    // platform.
    if (!rule.enabled || rule.kinds.empty()) continue;
    if (std::find(rule.kinds.begin(), rule.kinds.end(), kind) == rule.kinds.end()) continue;
    if (!rule.platforms.empty() &&
        std::find(rule.platforms.begin(), rule.platforms.end(), event.platform) == rule.platforms.end()) {
      continue;
    }
    // A rule with no fitting look doesn't end the search; the next rule gets its turn.
    if (const Variation* v = pick_variation(rule.variations, event, seed)) return SelectedRule{&rule, v};
  }
  return std::nullopt;
}

std::optional<EventKey> event_design_key(const Event& event) {
  const EventKind& k = event.kind;
  if (std::holds_alternative<kind::Follow>(k)) return EventKey::Follow;
  if (std::holds_alternative<kind::Raid>(k)) return EventKey::Raid;
  if (std::holds_alternative<kind::GiftBatch>(k)) return EventKey::Gift;
  if (std::holds_alternative<kind::PaidMessage>(k)) return EventKey::Superchat;
  if (std::holds_alternative<kind::Tip>(k)) return EventKey::Tip;
  if (std::holds_alternative<kind::RewardRedemption>(k)) return EventKey::Redeem;
  if (const auto* s = std::get_if<kind::Subscription>(&k)) {
    // Tested before the months, so a YouTube subscription is a Member however long it has run.
    // Elsewhere, month 1 gives Sub and month 2 gives Resub.
    if (event.platform == Platform::Youtube) return EventKey::Member;
    return s->months < 2 ? EventKey::Sub : EventKey::Resub;
  }
  if (const auto* g = std::get_if<kind::PlatformGift>(&k)) {
    switch (g->value.unit.kind) {
      case ValueUnit::Kind::Kicks: return EventKey::Kicks;
      case ValueUnit::Kind::Jewels: return EventKey::Jewels;
      default: return EventKey::Bits;
    }
  }
  return std::nullopt;
}

std::span<const EventKey> event_key_fallbacks(EventKey key) noexcept {
  using K = EventKey;
  // Indexed by the key's numeric value, so the rows must follow the order of EventKey, and a new
  // key needs a row here and a length below. Static storage keeps the returned span valid after
  // the call.
  static constexpr std::array<std::array<K, 2>, 12> kLists = {{
      {K::Follow, K::Follow}, {K::Sub, K::Sub},       {K::Resub, K::Sub},      {K::Gift, K::Sub},
      {K::Member, K::Sub},    {K::Bits, K::Bits},     {K::Kicks, K::Bits},     {K::Jewels, K::Bits},
      {K::Tip, K::Tip},       {K::Superchat, K::Tip}, {K::Raid, K::Raid},      {K::Redeem, K::Redeem},
  }};
  // How many entries of each row count. Follow repeats itself only to fill its row and has length
  // 1; Gift has length 2 and is looked up as Gift, then Sub.
  static constexpr std::array<std::size_t, 12> kLengths = {1, 1, 2, 2, 2, 1, 2, 2, 1, 2, 1, 1};
  const auto i = static_cast<std::size_t>(key);
  return std::span<const EventKey>(kLists[i].data(), kLengths[i]);
}

namespace {

const EventLooks* find_looks(const EventLooksMap& map, EventKey key) {
  for (EventKey k : event_key_fallbacks(key)) {
    if (auto it = map.find(k); it != map.end()) return &it->second;
  }
  return nullptr;
}

}  // namespace

std::optional<SelectedLook> select_design_look(const Design& design, const Event& event) {
  const auto* content = std::get_if<AlertContent>(&design.content);
  if (!content) return std::nullopt;
  const auto key = event_design_key(event);
  if (!key) return std::nullopt;
  const EventLooks* looks = nullptr;
  // The platform's map is tried with all fallbacks before the general one. For a resub, a platform
  // that has only Sub looks therefore wins over general Resub looks.
  if (auto platform = content->platform_events.find(event.platform); platform != content->platform_events.end()) {
    looks = find_looks(platform->second, *key);
  }
  if (!looks) looks = find_looks(content->events, *key);
  if (!looks) return std::nullopt;
  // The matching conditional look of the highest priority, the earlier one
  // on a tie; else the first default look; else nothing, with no further
  // slot tried.
  const DesignVariation* best = nullptr;
  for (const DesignVariation& v : looks->variations) {
    // The strict comparison keeps the earlier look on a tie: with priorities 5, 7, 7 the second is
    // chosen.
    if (v.condition && condition_matches(*v.condition, event) && (!best || v.priority > best->priority)) best = &v;
  }
  if (!best) {
    for (const DesignVariation& v : looks->variations) {
      if (!v.condition) {
        best = &v;
        break;
      }
    }
  }
  if (!best) return std::nullopt;
  // Returns the event's own key even if a fallback supplied the look: KICKs drawn with the Bits
  // looks still report Kicks.
  return SelectedLook{*key, best};
}

}  // namespace corvalith::core
