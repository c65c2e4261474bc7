// One Kick webhook delivery (relayed to the program) into one engine event:
// chat lines with their emotes, follows, subscriptions, gifted subscriptions,
// Kicks gifts, bans, reward redemptions and the stream going on or off; any
// other delivery becomes an `unknown` event carrying the body. Pure.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/json/value.hpp"
#include "core/model/event.hpp"

namespace corvalith::kick {

// Kick's image host, in front of "/emotes/{id}/fullsize".
inline constexpr std::string_view kKickImageHost = "https://files.kick.com";

[[nodiscard]] core::Event map_kick_webhook_event(std::string_view type, std::string_view message_id,
                                                 const json::Value& body, std::int64_t now_ms);
[[nodiscard]] core::Actor kick_user_actor(const json::Value* user);
[[nodiscard]] core::Content parse_kick_emote_text(std::string_view text);

}  // namespace corvalith::kick
