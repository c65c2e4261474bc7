// One EventSub notification into one engine event: the subscription type
// picks the kind, members are read one by one from the payload's "event"
// object with stated defaults, and a type outside the seventeen subscribed
// ones becomes an `unknown` event carrying a copy of the payload. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "core/model/event.hpp"

namespace corvalith::twitch {

// Twitch's public emote image host.
inline constexpr std::string_view kEmoteHost = "https://static-cdn.jtvnw.net";

[[nodiscard]] core::Event event_from_notification(std::string_view subscription_type, std::string_view message_id,
                                                  const json::Value& event, std::int64_t now_ms,
                                                  std::string_view emote_host = kEmoteHost);

// "user" reads user_id, user_login, user_name; another prefix p reads
// p_user_id, p_user_login, p_user_name.
[[nodiscard]] core::Actor actor_from_payload(const json::Value& event, std::string_view prefix);

[[nodiscard]] core::Content chat_content_from_message(const json::Value& message,
                                                      std::string_view emote_host = kEmoteHost);

}  // namespace corvalith::twitch
