// Local API keys at this computer: list, create and revoke, each refused over
// remote access and from other devices; a revoke is announced on the
// process-wide revocation channel, which ends the key's live sockets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/broadcast.hpp"
#include "base/json/declare.hpp"
#include "core/access/api_key_scope.hpp"
#include "server/http/router.hpp"
#include "server/server_state.hpp"
#include "store/tables/access/api_keys.hpp"

namespace corvalith::server {

inline constexpr std::size_t kRevocationCapacity = 64;
inline constexpr std::int64_t kMaxKeyLifeMs = 157'680'000'000;  // 5 years of 365 days
inline constexpr std::string_view kApiKeyPrefix = "qx_key_";

struct ApiKeyCreate {
  std::string name;
  std::vector<core::ApiKeyScope> scopes;
  std::optional<std::int64_t> expires_at;
};
CORVALITH_JSON_RECORD(ApiKeyCreate);

struct ApiKeyCreated {
  store::ApiKeyRecord key;
  std::string token;
};
CORVALITH_JSON_RECORD(ApiKeyCreated);

struct ApiKeysView {
  std::vector<store::ApiKeyRecord> keys;
  std::vector<store::ApiKeyAuditEntry> audit;
};
CORVALITH_JSON_RECORD(ApiKeysView);

// The one channel of revoked key ids, made on first use.
async::BroadcastReceiver<std::string> subscribe_api_key_revocations();
void publish_api_key_revocation(std::string id);

// None when the request may manage keys; else the refusal.
std::optional<ApiError> require_local_key_admin(const Request& request);

// A new key's expiry: after now, at most five years ahead.
std::optional<ApiError> check_key_expiry(std::optional<std::int64_t> expires_at, std::int64_t now_ms);

async::Task<Response> list_api_keys_route(ServerState state, Request& request);
async::Task<Response> create_api_key_route(ServerState state, Request& request);
async::Task<Response> revoke_api_key_route(ServerState state, Request& request);

}  // namespace corvalith::server
