// Signing in to Twitch with a device code: asking Twitch for a code the user
// types on Twitch's activation page, asking whether the user approved it, and
// checking the tokens Twitch handed out. The engine runs the waiting and
// keeps what comes of it.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "connector/http/http_client.hpp"
#include "twitch/auth.hpp"
#include "twitch/twitch_error.hpp"

namespace corvalith::twitch {

// Everything the program does on Twitch, asked for at once so one sign-in serves it all.
inline constexpr std::array<std::string_view, 16> kSignInScopes = {
    "user:read:chat",           "user:write:chat",
    "user:bot",                 "channel:bot",
    "moderator:read:followers", "moderator:manage:banned_users",
    "moderator:manage:chat_messages", "moderator:manage:chat_settings",
    "channel:read:subscriptions", "channel:read:redemptions",
    "channel:read:ads",         "channel:moderate",
    "bits:read",                "channel:manage:broadcast",
    "channel:manage:polls",     "channel:read:stream_key",
};

// Twitch's answer to the device authorization request; every member required.
struct DeviceCode {
  std::string device_code;
  std::string user_code;
  std::string verification_uri;
  std::uint64_t interval = 0;    // seconds
  std::uint64_t expires_in = 0;  // seconds
  bool operator==(const DeviceCode&) const = default;
};
CORVALITH_JSON_RECORD(DeviceCode);

// POST "/oauth2/device" under the OAuth base with the client id and the scopes.
[[nodiscard]] async::Task<std::expected<DeviceCode, TwitchError>> request_device_code(
    const connector::http::Client& client, const TwitchEndpoints& endpoints, std::string client_id);

namespace device_poll {
struct Pending {};
struct SlowDown {};
struct Done {
  Tokens tokens;
};
}  // namespace device_poll
using DevicePoll = std::variant<device_poll::Pending, device_poll::SlowDown, device_poll::Done, TwitchError>;

// One token request for the device code.
[[nodiscard]] async::Task<DevicePoll> poll_device_token(const connector::http::Client& client,
                                                        const TwitchEndpoints& endpoints, std::string client_id,
                                                        std::string device_code);

// Who the token belongs to, as Twitch's validation says.
struct Identity {
  std::string user_id;
  std::string login;
  std::vector<std::string> scopes;
  bool operator==(const Identity&) const = default;
};
CORVALITH_JSON_RECORD(Identity);

// GET "/oauth2/validate" under the OAuth base; 401 is `SignInAgain`.
[[nodiscard]] async::Task<std::expected<Identity, TwitchError>> validate_token(const connector::http::Client& client,
                                                                               const TwitchEndpoints& endpoints,
                                                                               std::string access_token);

}  // namespace corvalith::twitch
