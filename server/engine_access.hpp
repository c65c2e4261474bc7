// What the server's own checks, pages and sockets share of the engine: the app
// settings and alert rules its access checks read, the overlay behind a page
// token, the buses and frame counter the sockets follow, an overlay page's
// first state and its word on the playing alert, the API-key check and the
// audit of each use, and the server's address given to the engine. Routes
// call their feature's engine operations from the engine's own headers.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/async/task.hpp"
#include "base/json/value_fwd.hpp"
#include "core/access/api_key_scope.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "server/http/message.hpp"

namespace corvalith::core {
struct Overlay;
}

namespace corvalith::server {

using engine::EngineRef;

bool lan_access_setting(const engine::Engine& engine);
bool api_keys_over_lan_setting(const engine::Engine& engine);

// The app settings record in its JSON object form, copied under the read lock.
json::Value app_settings_value(const engine::Engine& engine);
// The alert rule with this id in its JSON form, copied under the read lock.
std::optional<json::Value> alert_rule_value(const engine::Engine& engine, std::string_view id);

// Tells the engine the address its pages are reached at.
void set_server_origin(engine::Engine& engine, std::string_view origin);

// None for a token no overlay has.
async::Task<engine::EngineResult<std::optional<core::Overlay>>> overlay_by_token(EngineRef engine, std::string token);

// The engine's buses and the one frame counter.
engine::LiveReceiver subscribe_live_bus(const engine::Engine& engine);
engine::OverlayReceiver subscribe_overlay_bus(const engine::Engine& engine);
engine::ReplaySince live_frames_since(const engine::Engine& engine, std::uint64_t since);
std::uint64_t current_frame_seq(const engine::Engine& engine);
std::uint64_t take_frame_seq(const engine::Engine& engine);

// What an overlay page is shown first: {"overlay": the overlay, "state": the
// live topics}.
async::Task<engine::EngineResult<json::Value>> build_overlay_snapshot(EngineRef engine, core::Overlay overlay);

enum class AckPhase : std::uint8_t { Started, Finished, Failed };
// An overlay's word on the playing alert: the first start report moves its
// deadline, an end moves the queue on. Another id changes nothing. Saves the
// queue when it changed and tells the overlays what starts and what hides.
async::Task<void> acknowledge_alert(EngineRef engine, std::string alert_id, AckPhase phase);

// SHA-256 of the key text as lowercase hex, the only form a key is stored in.
std::string api_key_digest(std::string_view key);

// The key's record when the text is a live key on record; none for anything
// else (malformed, unknown, revoked, expired) and for a failed lookup.
async::Task<std::optional<ApiKeyPrincipal>> verify_api_key(EngineRef engine, std::string key);

// Stamps the key's last use and appends an audit row; a failure is logged only.
async::Task<void> record_api_key_use(EngineRef engine, ApiKeyPrincipal key, std::string method, std::string route,
                                     std::uint16_t status);

}  // namespace corvalith::server
