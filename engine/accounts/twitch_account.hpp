// A signed-in Twitch account in the engine: its shared sign-in built from the
// environment configuration, whose renewed tokens go to the keychain entry
// "twitch-tokens", the Twitch connector put in the connector map, and its
// EventSub session feeding the engine's event queue. At start the saved
// sign-in is restored from the keychain and the saved account row.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "twitch/auth.hpp"
#include "twitch/helix.hpp"

namespace corvalith::engine {

[[nodiscard]] twitch::TwitchEndpoints twitch_endpoints(const Engine& engine);
// The options of every Twitch HTTP client the engine makes (the product's user
// agent, the authorities a test names).
[[nodiscard]] connector::http::ClientOptions twitch_http_options(const Engine& engine);

// The shared sign-in for these tokens; `SignInFailed` "no Twitch app" without a client id.
[[nodiscard]] std::expected<std::shared_ptr<twitch::Auth>, twitch::TwitchError> save_twitch_account(
    EngineRef engine, twitch::Tokens tokens);

// Puts the account's connector in the map and starts its EventSub session.
void start_twitch_connector(EngineRef engine, std::string user_id, twitch::Helix helix);

// The saved sign-in at start; nothing when there is none or no app is configured.
[[nodiscard]] async::Task<void> restore_twitch_sign_in(EngineRef engine);

}  // namespace corvalith::engine
