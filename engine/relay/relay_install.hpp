// The install's identity at the relay: registered the first time it is
// needed (POST /v1/installs, no credential), then kept in the keychain entry
// "relay-install" as "<install id>.<install secret>" and sent whole after
// "Bearer " on every relay request. Nothing of it is kept in memory.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "connector/http/http_client.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"

namespace corvalith::engine {

inline constexpr std::string_view kRelayInstallEntry = "relay-install";
inline constexpr std::chrono::seconds kRelayRequestLimit{15};
inline constexpr std::string_view kNoRelayText =
    "This build of Corvalith has no relay set up, so Kick, Facebook and tips can't work.";

// The credential, stored or newly registered; failures are unavailable errors
// with their message only.
[[nodiscard]] async::Task<EngineResult<std::string>> ensure_relay_install(EngineRef engine);

// The client for relay requests: the whole request within 15 seconds.
[[nodiscard]] connector::http::Client relay_http_client(const Engine& engine);

}  // namespace corvalith::engine
