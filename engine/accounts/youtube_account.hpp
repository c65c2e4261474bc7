// A signed-in YouTube channel in the engine: its Data API client built from
// the environment configuration, whose renewed tokens go to the keychain
// entry "youtube-tokens", the YouTube connector put in the connector map, and
// the live chat watcher feeding the engine's event queue. At start the saved
// sign-in is restored from the keychain and the saved account row.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "store/tables/access/accounts.hpp"
#include "youtube/youtube_api.hpp"

namespace corvalith::engine {

[[nodiscard]] youtube::YoutubeEndpoints youtube_endpoints(const Engine& engine);

// The shared client for these tokens; "no YouTube app" without a client id and secret.
[[nodiscard]] std::expected<std::shared_ptr<youtube::Api>, youtube::YoutubeError> make_youtube_api(
    EngineRef engine, youtube::YoutubeTokens tokens);

// Puts the channel's connector in the map and starts its live chat watcher.
void start_youtube_connector(EngineRef engine, std::shared_ptr<youtube::Api> api);

// The saved account row brought up to date with the channel's handle, name and
// picture when it was saved without an "@" handle; silent in every case.
[[nodiscard]] async::Task<void> refresh_youtube_account(EngineRef engine, std::shared_ptr<youtube::Api> api,
                                                        store::ConnectedAccount saved);

// The saved sign-in at start (and the row's refresh); nothing when there is
// none or no app is configured.
[[nodiscard]] async::Task<void> restore_youtube_sign_in(EngineRef engine);

}  // namespace corvalith::engine
