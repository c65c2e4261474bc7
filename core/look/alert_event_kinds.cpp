/*
 * Maps each event key to the kind name of the events that feed it; several keys may share one
 * name.
 */
#include "core/look/alert_event_kinds.hpp"

namespace corvalith::core {

namespace {

std::string_view kind_name(EventKey key) {
  switch (key) {
    case EventKey::Follow: return "follow";
    case EventKey::Sub:
    case EventKey::Resub:
    case EventKey::Member: return "subscription";
    case EventKey::Gift: return "gift_batch";
    case EventKey::Bits:
    case EventKey::Kicks:
    case EventKey::Jewels: return "platform_gift";
    case EventKey::Tip: return "tip";
    case EventKey::Superchat: return "paid_message";
    case EventKey::Raid: return "raid";
    case EventKey::Redeem: return "reward_redemption";
  }
  // Reached only by a value outside the enumerators, since every one returns above.
  return "follow";
}

}  // namespace

// The views point at string literals, so they stay valid after the keys are gone.
std::vector<std::string_view> alert_event_kind_names(std::span<const EventKey> keys) {
  std::vector<std::string_view> out;
  out.reserve(keys.size());
  for (const EventKey key : keys) out.push_back(kind_name(key));
  return out;
}

}  // namespace corvalith::core
