/*
 * Turns a chat message event into a self-contained pin and gives that pin its JSON form. The pin
 * copies sender and content out of the event, so it stays usable after the event is gone.
 */
#include "core/chat/pinned_message.hpp"

#include "base/json/form.hpp"

namespace corvalith::core {

CORVALITH_JSON_RECORD_FORM(PinnedMessage, "PinnedMessage", json::field("id", &PinnedMessage::id),
                           json::field("event_id", &PinnedMessage::event_id),
                           json::field("source_id", &PinnedMessage::source_id, json::kDefault),
                           json::field("platform", &PinnedMessage::platform),
                           json::field("actor", &PinnedMessage::actor), json::field("content", &PinnedMessage::content),
                           json::field("is_action", &PinnedMessage::is_action, json::kDefault),
                           json::field("pinned_at", &PinnedMessage::pinned_at),
                           json::field("expires_at", &PinnedMessage::expires_at, json::kDefault))

std::optional<PinnedMessage> pin_chat_message(std::string pin_id, const Event& event, std::int64_t pinned_at,
                                              std::optional<std::int64_t> expires_at) {
  // The event kind is a variant, so get_if yields null for any other kind and no pin is made.
  const auto* chat = std::get_if<EventKind::ChatMessage>(&event.kind);
  if (!chat) return std::nullopt;
  // The values are matched to PinnedMessage's members by position, so this order must follow the
  // declaration in the struct.
  return PinnedMessage{std::move(pin_id), event.id,       event.source_id, event.platform, chat->actor,
                       chat->content,     chat->is_action, pinned_at,       expires_at};
}

}  // namespace corvalith::core
