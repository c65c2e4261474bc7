/*
 * Keeps the api_keys table and the api_key_audit log of requests made with those keys. A key is
 * created with its hash, found again by that hash, and later revoked by setting a time rather than
 * deleting the row. Both tables are trimmed as they grow: creating a key drops old revoked rows,
 * and logging a request drops the oldest entries. Each trim runs in the same transaction as the
 * insert that made it necessary. Times are Unix milliseconds from one clock reading per operation.
 */
#include "store/tables/access/api_keys.hpp"

#include <algorithm>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/time.hpp"
#include "base/try.hpp"
#include "store/ids.hpp"
#include "store/tables/columns.hpp"

namespace corvalith::store {

using json::field;

// Written in the order of their names.
CORVALITH_JSON_RECORD_FORM(ApiKeyRecord, "ApiKeySummary", field("created_at", &ApiKeyRecord::created_at),
                           field("expires_at", &ApiKeyRecord::expires_at), field("id", &ApiKeyRecord::id),
                           field("last_used_at", &ApiKeyRecord::last_used), field("name", &ApiKeyRecord::name),
                           field("prefix", &ApiKeyRecord::prefix), field("revoked_at", &ApiKeyRecord::revoked_at),
                           field("scopes", &ApiKeyRecord::scopes))
CORVALITH_JSON_RECORD_FORM(ApiKeyAuditEntry, "ApiKeyAuditEntry", field("at", &ApiKeyAuditEntry::at),
                           field("id", &ApiKeyAuditEntry::id), field("key_id", &ApiKeyAuditEntry::key_id),
                           field("key_name", &ApiKeyAuditEntry::key_name), field("method", &ApiKeyAuditEntry::method),
                           field("path", &ApiKeyAuditEntry::path), field("status", &ApiKeyAuditEntry::status))

namespace {

StoreResult<std::vector<core::ApiKeyScope>> parse_api_key_scopes(const Row& r, int idx) {
  return read_json_column<std::vector<core::ApiKeyScope>>(r, idx);
}

// Columns id, name, prefix, [key_hash,] scopes_json, created_at, expires_at,
// last_used, revoked_at; `at` is the index of scopes_json.
StoreResult<ApiKeyRecord> key_row(const Row& r, int at) {
  ApiKeyRecord k;
  CORVALITH_TRY(k.id, r.text(0));
  CORVALITH_TRY(k.name, r.text(1));
  CORVALITH_TRY(k.prefix, r.text(2));
  // The scopes sit at index 3 when the query leaves out key_hash and at 4 when it includes it; the
  // columns after them are counted from there. A query's column order must match this.
  CORVALITH_TRY(k.scopes, parse_api_key_scopes(r, at));
  CORVALITH_TRY(k.created_at, r.i64(at + 1));
  CORVALITH_TRY(k.expires_at, r.opt_i64(at + 2));
  CORVALITH_TRY(k.last_used, r.opt_i64(at + 3));
  CORVALITH_TRY(k.revoked_at, r.opt_i64(at + 4));
  return k;
}

}  // namespace

// Builds the record first, stores its values and returns the same record once the transaction
// succeeds, so the row isn't read back. The hash is stored but isn't part of the record.
StoreResult<ApiKeyRecord> create_api_key(Database& db, std::string_view id, std::string_view name,
                                         std::string_view prefix, std::string_view key_hash,
                                         std::span<const core::ApiKeyScope> scopes,
                                         std::optional<std::int64_t> expires_at) {
  ApiKeyRecord rec{std::string(id), std::string(name), std::string(prefix),
                   std::vector<core::ApiKeyScope>(scopes.begin(), scopes.end()), base::now_unix_ms(), expires_at,
                   std::nullopt, std::nullopt};
  const std::string scopes_json = json::to_text(rec.scopes);
  CORVALITH_CHECK_OR_RETURN(db.with_write_transaction([&](Connection& c) -> StoreStatus {
    // Counts keys that aren't revoked, so an expired key still takes up a place until it is
    // revoked. With 31 such keys another can be added; with 32 the request is refused before
    // anything is inserted.
    CORVALITH_TRY(auto active, query_one(c, "SELECT COUNT(*) FROM api_keys WHERE revoked_at IS NULL", {}, col0_i64));
    if (active >= kMaxActiveApiKeys) {
      return std::unexpected(
          StoreError::invalid("You can have at most 32 active API keys. Revoke an unused key first."));
    }
    CORVALITH_CHECK_OR_RETURN(execute(c,
                  "INSERT INTO api_keys(id, name, prefix, key_hash, scopes_json, created_at, expires_at) VALUES "
                  "(?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                  {rec.id, rec.name, rec.prefix, key_hash, scopes_json, rec.created_at, rec.expires_at}));
    // Only revoked rows outside the newest 128 go. With 130 rows the two oldest are candidates,
    // and each is deleted only if revoked, so active keys stay whatever their age and the table
    // can exceed 128 rows.
    CORVALITH_CHECK_OR_RETURN(execute(c,
                  "DELETE FROM api_keys WHERE revoked_at IS NOT NULL AND id NOT IN (SELECT id FROM api_keys "
                  "ORDER BY created_at DESC, rowid DESC LIMIT ?1)",
                  {kApiKeyRowsKept}));
    return {};
  }));
  return rec;
}

StoreResult<std::vector<ApiKeyRecord>> list_api_keys(Database& db) {
  return db.with_reader_connection([](Connection& c) {
    // The rowid settles the order of keys created in the same millisecond.
    return query_rows(c,
                      "SELECT id, name, prefix, scopes_json, created_at, expires_at, last_used, revoked_at FROM "
                      "api_keys ORDER BY created_at DESC, rowid DESC",
                      {}, [](const Row& r) { return key_row(r, 3); });
  });
}

// An unknown hash gives an empty optional inside a successful result; an error means the read
// itself failed. Since revoked and expired keys are returned as well, a caller must check
// revoked_at and expires_at before accepting the key.
StoreResult<std::optional<std::pair<ApiKeyRecord, std::string>>> find_api_key_by_hash(Database& db,
                                                                                       std::string_view key_hash) {
  return db.with_reader_connection([&](Connection& c) {
    return query_optional(c,
                          "SELECT id, name, prefix, key_hash, scopes_json, created_at, expires_at, last_used, "
                          "revoked_at FROM api_keys WHERE key_hash = ?1",
                          {key_hash}, [](const Row& r) -> StoreResult<std::pair<ApiKeyRecord, std::string>> {
                            // Index 4 skips the key_hash column, which is read separately below.
                            CORVALITH_TRY(auto rec, key_row(r, 4));
                            CORVALITH_TRY(auto hash, r.text(3));
                            return std::pair{std::move(rec), std::move(hash)};
                          });
  });
}

StoreStatus revoke_api_key(Database& db, std::string_view id) {
  const std::int64_t now = base::now_unix_ms();
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    // An update that matches no row isn't an error in SQL, so the check is what turns an unknown
    // id into a not-found result.
    CORVALITH_TRY(auto exists, query_one(c, "SELECT EXISTS(SELECT 1 FROM api_keys WHERE id = ?1)", {id}, col0_i64));
    if (exists == 0) return std::unexpected(StoreError::not_found("API key"));
    // COALESCE keeps the first revocation time, so revoking a key twice succeeds without moving
    // it.
    CORVALITH_CHECK_OR_RETURN(execute(c, "UPDATE api_keys SET revoked_at = COALESCE(revoked_at, ?1) WHERE id = ?2", {now, id}));
    return {};
  });
}

// Marks the key as used, adds the log entry and trims the log in one transaction. The key's
// last_used and the entry's time are the same value.
StoreStatus insert_api_key_audit(Database& db, std::string_view key_id, std::string_view key_name,
                                 std::string_view method, std::string_view path, std::uint16_t status) {
  const std::int64_t now = base::now_unix_ms();
  const std::string entry_id = new_ulid();
  return db.with_write_transaction([&](Connection& c) -> StoreStatus {
    CORVALITH_CHECK_OR_RETURN(execute(c, "UPDATE api_keys SET last_used = ?1 WHERE id = ?2", {now, key_id}));
    CORVALITH_CHECK_OR_RETURN(execute(c,
                  "INSERT INTO api_key_audit(id, key_id, key_name, method, path, status, at) VALUES (?1, ?2, ?3, "
                  "?4, ?5, ?6, ?7)",
                  {entry_id, key_id, key_name, method, path, status, now}));
    // After each insert the newest 500 entries remain; rowid decides between entries with the same
    // time.
    CORVALITH_CHECK_OR_RETURN(execute(c,
                  "DELETE FROM api_key_audit WHERE id NOT IN (SELECT id FROM api_key_audit ORDER BY at DESC, "
                  "rowid DESC LIMIT ?1)",
                  {kApiKeyAuditKept}));
    return {};
  });
}

StoreResult<std::vector<ApiKeyAuditEntry>> list_api_key_audit(Database& db, std::uint64_t limit) {
  // Caps the request at 500, the same number the log keeps. It also holds huge values within
  // SQLite's signed range, where a negative LIMIT would mean no limit. Zero gives an empty list.
  const std::uint64_t bound = std::min<std::uint64_t>(limit, 500);
  return db.with_reader_connection([&](Connection& c) {
    return query_rows(c,
                      "SELECT id, key_id, key_name, method, path, status, at FROM api_key_audit ORDER BY at DESC, "
                      "rowid DESC LIMIT ?1",
                      {bound}, [](const Row& r) -> StoreResult<ApiKeyAuditEntry> {
                        ApiKeyAuditEntry e;
                        CORVALITH_TRY(e.id, r.text(0));
                        CORVALITH_TRY(e.key_id, r.text(1));
                        CORVALITH_TRY(e.key_name, r.text(2));
                        CORVALITH_TRY(e.method, r.text(3));
                        CORVALITH_TRY(e.path, r.text(4));
                        CORVALITH_TRY(auto status, r.i64(5));
                        // A stored number outside the 16-bit range becomes 0 instead of wrapping:
                        // 65736 would otherwise turn into 200.
                        e.status = status >= 0 && status <= 65535 ? static_cast<std::uint16_t>(status) : 0;
                        CORVALITH_TRY(e.at, r.i64(6));
                        return e;
                      });
  });
}

}  // namespace corvalith::store
