// Records of the local server's API keys (never the keys themselves), and a
// short log of the requests made with them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/declare.hpp"
#include "core/access/api_key_scope.hpp"
#include "store/db/database.hpp"

namespace corvalith::store {

inline constexpr std::int64_t kMaxActiveApiKeys = 32;
inline constexpr std::int64_t kApiKeyRowsKept = 128;
inline constexpr std::int64_t kApiKeyAuditKept = 500;

struct ApiKeyRecord {
  std::string id;
  std::string name;
  std::string prefix;
  std::vector<core::ApiKeyScope> scopes;
  std::int64_t created_at = 0;
  std::optional<std::int64_t> expires_at;
  std::optional<std::int64_t> last_used;
  std::optional<std::int64_t> revoked_at;
  friend bool operator==(const ApiKeyRecord&, const ApiKeyRecord&) = default;
};
// The API's "ApiKeySummary": the record as the key list and a new key show it.
CORVALITH_JSON_RECORD(ApiKeyRecord);

struct ApiKeyAuditEntry {
  std::string id;
  std::string key_id;
  std::string key_name;
  std::string method;
  std::string path;
  std::uint16_t status = 0;
  std::int64_t at = 0;
  friend bool operator==(const ApiKeyAuditEntry&, const ApiKeyAuditEntry&) = default;
};
CORVALITH_JSON_RECORD(ApiKeyAuditEntry);

[[nodiscard]] StoreResult<ApiKeyRecord> create_api_key(Database& db, std::string_view id, std::string_view name,
                                         std::string_view prefix, std::string_view key_hash,
                                         std::span<const core::ApiKeyScope> scopes,
                                         std::optional<std::int64_t> expires_at);
[[nodiscard]] StoreResult<std::vector<ApiKeyRecord>> list_api_keys(Database& db);
// The record with its stored digest; revoked and expired keys included.
[[nodiscard]] StoreResult<std::optional<std::pair<ApiKeyRecord, std::string>>> find_api_key_by_hash(Database& db,
                                                                                       std::string_view key_hash);
[[nodiscard]] StoreStatus revoke_api_key(Database& db, std::string_view id);
[[nodiscard]] StoreStatus insert_api_key_audit(Database& db, std::string_view key_id, std::string_view key_name,
                                 std::string_view method, std::string_view path, std::uint16_t status);
[[nodiscard]] StoreResult<std::vector<ApiKeyAuditEntry>> list_api_key_audit(Database& db, std::uint64_t limit);

}  // namespace corvalith::store
