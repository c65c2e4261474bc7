// Everything the server takes from the engine, in one place: the app settings
// it reads, the store lookups of its pages (media files, overlays, API keys),
// the audit of API-key use and the server's address given to the engine.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/task.hpp"
#include "base/json/value.hpp"
#include "core/access/api_key_scope.hpp"
#include "core/design/overlay.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "server/http/message.hpp"
#include "store/tables/access/api_keys.hpp"
#include "store/tables/design/media.hpp"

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

struct MediaFileRecord {
  store::MediaItem item;
  std::filesystem::path path;
};
async::Task<engine::EngineResult<std::optional<MediaFileRecord>>> find_media_file(EngineRef engine, std::string id);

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

struct ApiKeyRows {
  std::vector<store::ApiKeyRecord> keys;
  std::vector<store::ApiKeyAuditEntry> audit;
};
inline constexpr std::uint64_t kApiKeyAuditShown = 100;
// Every key, newest first, and the newest audit rows.
async::Task<engine::EngineResult<ApiKeyRows>> load_api_key_rows(EngineRef engine);
struct NewApiKeyRow {
  std::string id;
  std::string name;
  std::string prefix;
  std::string key_hash;
  std::vector<core::ApiKeyScope> scopes;
  std::optional<std::int64_t> expires_at;
};
// Refused with a conflict while 32 keys are not revoked.
async::Task<engine::EngineResult<store::ApiKeyRecord>> insert_api_key_row(EngineRef engine, NewApiKeyRow row);
// A missing key is a not-found error; a second revoke keeps the first time.
async::Task<engine::EngineResult<void>> revoke_api_key_row(EngineRef engine, std::string id);

// Stamps the key's last use and appends an audit row; a failure is logged only.
async::Task<void> record_api_key_use(EngineRef engine, ApiKeyPrincipal key, std::string method, std::string route,
                                     std::uint16_t status);

}  // namespace corvalith::server
