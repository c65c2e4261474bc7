#include "server/engine_access.hpp"

#include "base/async/blocking.hpp"
#include "base/log.hpp"
#include "base/time.hpp"
#include "engine/addresses.hpp"
#include "engine/settings/settings_service.hpp"
#include "server/session_tokens.hpp"
#include "store/tables/access/api_keys.hpp"
#include "store/tables/design/overlays.hpp"

namespace corvalith::server {

namespace {

constexpr base::LogTarget kKeysLog{"corvalith_engine::api_keys"};
constexpr std::string_view kKeyPrefix = "qx_key_";
constexpr std::size_t kKeyLength = 71;

bool is_key_text(std::string_view key) {
  if (key.size() != kKeyLength || !key.starts_with(kKeyPrefix)) return false;
  for (char c : key.substr(kKeyPrefix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string sha256_hex_of(std::string_view text) {
  return store::sha256_hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace

bool lan_access_setting(const engine::Engine& engine) { return engine::app_settings(engine).lan_access; }

bool api_keys_over_lan_setting(const engine::Engine& engine) {
  return engine::app_settings(engine).api_keys_over_lan;
}

void set_server_origin(engine::Engine& engine, std::string_view origin) { engine.addresses().set_server_base_url(origin); }

async::Task<engine::EngineResult<std::optional<MediaFileRecord>>> find_media_file(EngineRef engine, std::string id) {
  auto db = engine->store_handle();
  auto lookup = [db, id = std::move(id)] { return store::get_media(*db, id); };
  auto found = co_await async::spawn_blocking(std::move(lookup));
  if (!found) co_return std::unexpected(engine::EngineError::internal(found.error()));
  if (!*found) co_return std::unexpected(engine::EngineError::store(std::move(found->error())));
  if (!**found) co_return std::optional<MediaFileRecord>{};
  auto& [item, path] = ***found;
  co_return std::optional<MediaFileRecord>(MediaFileRecord{std::move(item), std::move(path)});
}

async::Task<engine::EngineResult<std::optional<core::Overlay>>> overlay_by_token(EngineRef engine,
                                                                                 std::string token) {
  auto db = engine->store_handle();
  auto lookup = [db, token = std::move(token)] { return store::find_overlay_by_token(*db, token); };
  auto found = co_await async::spawn_blocking(std::move(lookup));
  if (!found) co_return std::unexpected(engine::EngineError::internal(found.error()));
  if (!*found) co_return std::unexpected(engine::EngineError::store(std::move(found->error())));
  co_return std::move(**found);
}

async::Task<std::optional<ApiKeyPrincipal>> verify_api_key(EngineRef engine, std::string key) {
  if (!is_key_text(key)) co_return std::nullopt;
  const std::string digest = sha256_hex_of(key);
  auto db = engine->store_handle();
  auto lookup = [db, digest] { return store::find_api_key_by_hash(*db, digest); };
  auto found = co_await async::spawn_blocking(std::move(lookup));
  if (!found || !*found || !**found) co_return std::nullopt;
  const auto& [record, stored] = ***found;
  if (!same_secret(stored, digest)) co_return std::nullopt;
  if (record.revoked_at) co_return std::nullopt;
  if (record.expires_at && base::now_unix_ms() >= *record.expires_at) co_return std::nullopt;
  co_return ApiKeyPrincipal{record.id, record.name, record.scopes};
}

async::Task<void> record_api_key_use(EngineRef engine, ApiKeyPrincipal key, std::string method, std::string route,
                                     std::uint16_t status) {
  base::log_info(kKeysLog, "api_key_use key_id={} key_name={} method={} path={} status={}", key.id, key.name, method,
                 route, status);
  auto db = engine->store_handle();
  auto write = [db, key = std::move(key), method = std::move(method), route = std::move(route), status] {
    return store::insert_api_key_audit(*db, key.id, key.name, method, route, status);
  };
  auto written = co_await async::spawn_blocking(std::move(write));
  if (!written) {
    base::log_warn(kKeysLog, "couldn't write an API key audit row error={}", written.error().message);
  } else if (!*written) {
    base::log_warn(kKeysLog, "couldn't write an API key audit row error={}", store::to_text(written->error()));
  }
}

}  // namespace corvalith::server
