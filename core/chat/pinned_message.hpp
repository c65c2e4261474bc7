// A chat message pinned (highlighted) on stream: a copy of the message, its
// sender and fragments, with when it was pinned and until when.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/declare.hpp"
#include "core/model/event.hpp"

namespace corvalith::core {

struct PinnedMessage {
  std::string id;  // the pin's own
  std::string event_id;
  std::optional<std::string> source_id;
  Platform platform = Platform::Twitch;
  Actor actor;
  Content content;
  bool is_action = false;
  std::int64_t pinned_at = 0;
  std::optional<std::int64_t> expires_at;
  bool operator==(const PinnedMessage&) const = default;
};
CORVALITH_JSON_RECORD(PinnedMessage);

// Nothing when the event is not a chat message.
std::optional<PinnedMessage> pin_chat_message(std::string pin_id, const Event& event, std::int64_t pinned_at,
                                              std::optional<std::int64_t> expires_at);

}  // namespace corvalith::core
