/*
 * Builds the JSON frames for one event and decides which overlays see it. The platform, held and
 * chatter frames are built without a number, while the overlay frame carries the event's own. For
 * overlays, overlay_event_target is asked first, and the target it returns is passed to
 * build_overlay_event_frame.
 */
#include "engine/events/event_frames.hpp"

#include <string>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/overload.hpp"

namespace corvalith::engine {

// The event goes in as it is; unlike the overlay frame, its raw field isn't cleared.
FrameText build_platform_event_frame(const core::Event& event) {
  return build_event_frame(std::nullopt, "event", json::to_value(event));
}

FrameText build_held_frame(std::string_view event_id, std::string_view reason) {
  json::Value data = json::Value::object();
  data["event_id"] = std::string(event_id);
  data["reason"] = std::string(reason);
  return build_event_frame(std::nullopt, "held", data);
}

FrameText build_chatter_frame(std::string_view event_id, const ChatterGreeting& greeting) {
  json::Value data = json::Value::object();
  data["event_id"] = std::string(event_id);
  std::visit(base::Overload{
                 [&](const chatter_greeting::First&) { data["kind"] = "first"; },
                 [&](const chatter_greeting::Returning& r) {
                   data["kind"] = "returning";
                   data["days"] = static_cast<std::uint64_t>(r.days);
                 },
             },
             greeting);
  return build_event_frame(std::nullopt, "chatter", data);
}

std::optional<OverlayTarget> overlay_event_target(const core::Event& event, bool chat_shown) {
  if (event.origin != core::EventOrigin::Live) return std::nullopt;
  using K = core::EventKind;
  const K& k = event.kind;
  // Chat returns here either way, so a line that isn't shown can't fall through to the alert
  // widgets.
  if (std::holds_alternative<K::ChatMessage>(k)) {
    if (chat_shown) return OverlayTarget{overlay_target::ChatWidgets{}};
    return std::nullopt;
  }
  bool listed = std::holds_alternative<K::Follow>(k) || std::holds_alternative<K::Raid>(k) ||
                std::holds_alternative<K::GiftBatch>(k) || std::holds_alternative<K::PlatformGift>(k) ||
                std::holds_alternative<K::PaidMessage>(k) || std::holds_alternative<K::RewardRedemption>(k);
  // A subscription with a gifter is left out, while the gift batch above is listed as a whole.
  if (const auto* s = std::get_if<K::Subscription>(&k)) listed = !s->gifted_by;
  // A tip in a status other than captured reaches no overlay.
  if (const auto* t = std::get_if<K::Tip>(&k)) listed = t->status == core::TipStatus::Captured;
  if (!listed) return std::nullopt;
  return OverlayTarget{overlay_target::AlertWidgets{}};
}

OverlayFrame build_overlay_event_frame(OverlayTarget target, const core::Event& event) {
  // The raw payload is cleared on a copy, because the caller's event is const and must stay whole.
  core::Event copy = event;
  copy.raw = {};
  return OverlayFrame{std::move(target), build_event_frame(event.seq, "event", json::to_value(copy)), event.seq};
}

}  // namespace corvalith::engine
