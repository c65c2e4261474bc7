// The local API keys' rows as jobs for the server's key routes and its key
// check: every key with the newest audit rows, a new key, a revoke, the
// record behind a digest and the audit row of one use. The keys themselves
// are never stored, only their digests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/async/task.hpp"
#include "core/access/api_key_scope.hpp"
#include "engine/error.hpp"
#include "store/tables/access/api_keys.hpp"

namespace corvalith::engine {

struct ApiKeyRows {
  std::vector<store::ApiKeyRecord> keys;
  std::vector<store::ApiKeyAuditEntry> audit;
};
inline constexpr std::uint64_t kApiKeyAuditShown = 100;
// Every key, newest first, and the newest audit rows.
[[nodiscard]] async::Task<EngineResult<ApiKeyRows>> load_api_key_rows(std::shared_ptr<store::Database> db);

struct NewApiKeyRow {
  std::string id;
  std::string name;
  std::string prefix;
  std::string key_hash;
  std::vector<core::ApiKeyScope> scopes;
  std::optional<std::int64_t> expires_at;
};
// Refused with a conflict while 32 keys are not revoked.
[[nodiscard]] async::Task<EngineResult<store::ApiKeyRecord>> insert_api_key_row(std::shared_ptr<store::Database> db,
                                                                              NewApiKeyRow row);
// A missing key is a not-found error; a second revoke keeps the first time.
[[nodiscard]] async::Task<EngineResult<void>> revoke_api_key_row(std::shared_ptr<store::Database> db, std::string id);

// The record with its stored digest; revoked and expired keys included.
[[nodiscard]] async::Task<EngineResult<std::optional<std::pair<store::ApiKeyRecord, std::string>>>> api_key_by_digest(
    std::shared_ptr<store::Database> db, std::string digest);
// Stamps the key's last use and appends an audit row.
[[nodiscard]] async::Task<EngineResult<void>> insert_api_key_audit_row(std::shared_ptr<store::Database> db,
                                                                       std::string key_id, std::string key_name,
                                                                       std::string method, std::string route,
                                                                       std::uint16_t status);

}  // namespace corvalith::engine
