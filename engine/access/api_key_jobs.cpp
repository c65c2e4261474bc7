/*
 * Runs the store calls for API keys as jobs through run_blocking and hands each result or error to
 * the awaiting caller. Every function takes its arguments by value, because a coroutine can
 * outlast the caller's own strings while it is suspended. They are then moved into the lambda,
 * which gets the database as a reference when it runs.
 */
#include "engine/access/api_key_jobs.hpp"

#include "base/try.hpp"
#include "engine/jobs/run_blocking.hpp"

namespace corvalith::engine {

async::Task<EngineResult<ApiKeyRows>> load_api_key_rows(std::shared_ptr<store::Database> db) {
  // Both reads share one job, so the caller gets the keys and the audit rows as one result.
  auto load = run_blocking(std::move(db), [](store::Database& d) -> store::StoreResult<ApiKeyRows> {
    ApiKeyRows rows;
    CORVALITH_TRY(rows.keys, store::list_api_keys(d));
    CORVALITH_TRY(rows.audit, store::list_api_key_audit(d, kApiKeyAuditShown));
    return rows;
  });
  co_return co_await std::move(load);
}

async::Task<EngineResult<store::ApiKeyRecord>> insert_api_key_row(std::shared_ptr<store::Database> db, NewApiKeyRow row) {
  // The lambda owns the whole row, so the fields passed to the store stay alive during the call.
  auto insert = run_blocking(std::move(db), [row = std::move(row)](store::Database& d) {
    return store::create_api_key(d, row.id, row.name, row.prefix, row.key_hash, row.scopes, row.expires_at);
  });
  co_return co_await std::move(insert);
}

async::Task<EngineResult<void>> revoke_api_key_row(std::shared_ptr<store::Database> db, std::string id) {
  auto revoke = run_blocking(std::move(db), [id = std::move(id)](store::Database& d) { return store::revoke_api_key(d, id); });
  co_return co_await std::move(revoke);
}

async::Task<EngineResult<std::optional<std::pair<store::ApiKeyRecord, std::string>>>> api_key_by_digest(
    std::shared_ptr<store::Database> db, std::string digest) {
  // Takes the digest ready-made; nothing here hashes a key.
  auto lookup = run_blocking(std::move(db), [digest = std::move(digest)](store::Database& d) {
    return store::find_api_key_by_hash(d, digest);
  });
  co_return co_await std::move(lookup);
}

async::Task<EngineResult<void>> insert_api_key_audit_row(std::shared_ptr<store::Database> db, std::string key_id,
                                                         std::string key_name, std::string method, std::string route,
                                                         std::uint16_t status) {
  // The audit entry carries the key's name beside its id, both exactly as the caller gave them.
  auto write = run_blocking(std::move(db), [key_id = std::move(key_id), key_name = std::move(key_name),
                                            method = std::move(method), route = std::move(route),
                                            status](store::Database& d) {
    return store::insert_api_key_audit(d, key_id, key_name, method, route, status);
  });
  co_return co_await std::move(write);
}

}  // namespace corvalith::engine
