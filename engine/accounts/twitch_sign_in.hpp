// Finishing a Twitch sign-in after the user was shown the device code: asking
// Twitch at its pace whether the code was approved, then checking the tokens,
// keeping them in the keychain entry "twitch-tokens", saving the account row
// and starting the connector. The outcome reaches the page as one notice with
// the key "account:twitch"; nothing waits for the task.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "base/async/task.hpp"
#include "connector/http/http_client.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "twitch/auth.hpp"

namespace corvalith::engine {

// What the device authorization handed over, exactly as Twitch sent it.
struct TwitchDeviceSignIn {
  std::string device_code;
  twitch::TwitchEndpoints endpoints;
  std::string client_id;
  connector::http::Client client;
  std::uint64_t expires_in = 0;  // seconds
  std::uint64_t interval = 0;    // seconds
};

// Waits on the engine's clock: the first request one interval after the start.
[[nodiscard]] async::Task<void> twitch_device_sign_in(EngineRef engine, TwitchDeviceSignIn sign_in);

// Validation through the connector's start; a failure's text for the notice.
[[nodiscard]] async::Task<std::expected<void, std::string>> finish_twitch_sign_in(EngineRef engine,
                                                                                  twitch::Tokens tokens);

// The entry "twitch-tokens", written whole.
[[nodiscard]] async::Task<EngineResult<void>> store_twitch_tokens(EngineRef engine, const twitch::Tokens& tokens);

}  // namespace corvalith::engine
