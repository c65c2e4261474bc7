// The scopes a Kick account signed in through the relay is recorded with.
#pragma once

#include <array>
#include <string_view>

namespace corvalith::core {

inline constexpr std::array<std::string_view, 10> kKickRelayScopes = {
    "user:read",      "channel:read",          "chat:write",  "events:subscribe", "moderation:ban",
    "moderation:chat_message:manage", "channel:rewards:read", "kicks:read", "channel:write",    "streamkey:read",
};

[[nodiscard]] constexpr const std::array<std::string_view, 10>& kick_relay_scopes() noexcept { return kKickRelayScopes; }

}  // namespace corvalith::core
