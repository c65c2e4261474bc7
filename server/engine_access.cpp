/*
 * Hands the engine's settings, buses, overlays and alert queue to the server, mostly by passing a
 * call through to an engine function. The API-key check is the part with logic of its own: the key
 * text is tested for its shape, hashed, looked up by its digest, compared, and then held against
 * its revocation and expiry. The principal that comes out is what record_api_key_use later takes
 * to log the use and write the audit row. The calls that wait on the store or the alert queue are
 * coroutines; the others answer at once.
 */
#include "server/engine_access.hpp"

#include "base/async/broadcast.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "base/text/ascii.hpp"
#include "base/time.hpp"
#include "core/design/overlay.hpp"
#include "engine/access/api_key_jobs.hpp"
#include "engine/addresses.hpp"
#include "engine/alerts/alert_rule_changes.hpp"
#include "engine/alerts/dispatcher.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/designs/overlay_changes.hpp"
#include "engine/overlays/overlay_snapshot.hpp"
#include "engine/jobs/audience/alert_queue_jobs.hpp"
#include "engine/settings/settings_service.hpp"
#include "server/session_tokens.hpp"
#include "store/tables/design/media.hpp"

namespace corvalith::server {

namespace {

constexpr base::LogTarget kKeysLog{"corvalith_engine::api_keys"};
constexpr std::string_view kKeyPrefix = "qx_key_";
// 7 characters of prefix and 64 hex digits, the length of a SHA-256 digest in hex.
constexpr std::size_t kKeyLength = 71;

// Tests the shape only. The length comes first, so the loop runs over exactly 64 characters; one
// uppercase digit or a stray space makes the whole text no key.
bool is_key_text(std::string_view key) {
  if (key.size() != kKeyLength || !key.starts_with(kKeyPrefix)) return false;
  for (char c : key.substr(kKeyPrefix.size())) {
    if (!base::is_lower_hex_digit(c)) return false;
  }
  return true;
}

std::string sha256_hex_of(std::string_view text) {
  // Views the characters as unsigned bytes without copying them; the length is passed along, so no
  // terminator is hashed.
  return store::sha256_hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace

bool lan_access_setting(const engine::Engine& engine) { return engine::app_settings(engine).lan_access; }

bool api_keys_over_lan_setting(const engine::Engine& engine) {
  return engine::app_settings(engine).api_keys_over_lan;
}

json::Value app_settings_value(const engine::Engine& engine) { return json::to_value(engine::app_settings(engine)); }

std::optional<json::Value> alert_rule_value(const engine::Engine& engine, std::string_view id) {
  auto rule = engine::alert_rule_by_id(engine.settings(), id);
  if (!rule) return std::nullopt;
  return json::to_value(*rule);
}

void set_server_origin(engine::Engine& engine, std::string_view origin) { engine.addresses().set_server_base_url(origin); }

async::Task<engine::EngineResult<std::optional<core::Overlay>>> overlay_by_token(EngineRef engine,
                                                                                 std::string token) {
  auto lookup = engine::overlay_by_token(engine->store_handle(), std::move(token));
  co_return co_await std::move(lookup);
}

engine::LiveReceiver subscribe_live_bus(const engine::Engine& engine) { return engine.bus().subscribe_live(); }
engine::OverlayReceiver subscribe_overlay_bus(const engine::Engine& engine) {
  return engine.bus().subscribe_overlay();
}
engine::ReplaySince live_frames_since(const engine::Engine& engine, std::uint64_t since) {
  return engine.bus().frames_since(since);
}
std::uint64_t current_frame_seq(const engine::Engine& engine) { return engine.bus().current_seq(); }
std::uint64_t take_frame_seq(const engine::Engine& engine) { return engine.bus().take_seq(); }

async::Task<engine::EngineResult<json::Value>> build_overlay_snapshot(EngineRef engine, core::Overlay overlay) {
  auto build = engine::build_overlay_snapshot(std::move(engine), std::move(overlay));
  co_return co_await std::move(build);
}

async::Task<void> acknowledge_alert(EngineRef engine, std::string alert_id, AckPhase phase) {
  // Failed shares the branch of Finished, so an alert that couldn't be played still goes through
  // the call that ends it. The results are dropped: the caller learns nothing of a failure.
  if (phase == AckPhase::Started) {
    auto shown = engine::alert_shown_on_overlay(*engine, std::move(alert_id));
    (void)co_await std::move(shown);
  } else {
    auto finished = engine::alert_finished_on_overlay(*engine, std::move(alert_id));
    (void)co_await std::move(finished);
  }
}

// Uses the same hash as verify_api_key, which looks a key up by this text; the two must stay alike
// or stored keys stop matching.
std::string api_key_digest(std::string_view key) { return sha256_hex_of(key); }

async::Task<std::optional<ApiKeyPrincipal>> verify_api_key(EngineRef engine, std::string key) {
  // Malformed text is turned away before it costs a hash and a store lookup.
  if (!is_key_text(key)) co_return std::nullopt;
  const std::string digest = sha256_hex_of(key);
  auto lookup = engine::api_key_by_digest(engine->store_handle(), digest);
  auto found = co_await std::move(lookup);
  // The outer test is for a lookup that failed, the inner one for a digest that has no record.
  if (!found || !*found) co_return std::nullopt;
  // Both names refer into found, which stays in the coroutine's frame until the principal has been
  // built from copies.
  const auto& [record, stored] = **found;
  if (!same_secret(stored, digest)) co_return std::nullopt;
  if (record.revoked_at) co_return std::nullopt;
  // The expiry moment itself is already too late: with expires_at 1000 a key passes at 999 and is
  // refused at 1000. A key without an expiry skips this test.
  if (record.expires_at && base::now_unix_ms() >= *record.expires_at) co_return std::nullopt;
  co_return ApiKeyPrincipal{record.id, record.name, record.scopes, record.expires_at};
}

async::Task<void> record_api_key_use(EngineRef engine, ApiKeyPrincipal key, std::string method, std::string route,
                                     std::uint16_t status) {
  // Must come before the insert below, which moves the id, name, method and route away. It also
  // leaves a trace of the use when the row can't be written.
  base::log_info(kKeysLog, "api_key_use key_id={} key_name={} method={} path={} status={}", key.id, key.name, method,
                 route, status);
  auto write = engine::insert_api_key_audit_row(engine->store_handle(), std::move(key.id), std::move(key.name),
                                                std::move(method), std::move(route), status);
  auto written = co_await std::move(write);
  if (!written) base::log_warn(kKeysLog, "couldn't write an API key audit row error={}", to_text(written.error()));
}

}  // namespace corvalith::server
