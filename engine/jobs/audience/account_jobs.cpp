/*
 * Hands each piece of account work to run_blocking as a lambda that gets the database, then passes
 * the answer or error on. The YouTube refresh is a plain function on the database, wrapped by its
 * job, and it reads the accounts, compares the sign-in and only then writes.
 */
#include "engine/jobs/audience/account_jobs.hpp"

#include <algorithm>
#include <utility>

#include "base/try.hpp"
#include "engine/jobs/run_blocking.hpp"

namespace corvalith::engine {

async::Task<EngineResult<std::vector<store::ConnectedAccount>>> list_accounts_job(const Engine& engine) {
  auto job = run_blocking(engine, [](store::Database& db) { return store::list_accounts(db); });
  co_return co_await std::move(job);
}

store::StoreResult<std::optional<store::ConnectedAccount>> refresh_youtube_account(store::Database& db,
                                                                                 const YoutubeChannelFound& found) {
  CORVALITH_TRY(auto accounts, store::list_accounts(db));
  auto row = std::find_if(accounts.begin(), accounts.end(),
                          [](const store::ConnectedAccount& a) { return a.platform == "youtube"; });
  if (row == accounts.end()) return std::nullopt;
  // Both must match: a channel connected again at 900 keeps its user id, but a lookup begun for
  // the sign-in at 500 must not write to it.
  if (row->user_id != found.user_id || row->connected_at != found.connected_at) return std::nullopt;
  // The whole row is taken over, so the upsert puts back its scopes and sign-in time unchanged.
  store::ConnectedAccount written = std::move(*row);
  written.login = found.login;
  written.display_name = found.display_name;
  written.avatar_url = found.avatar_url;
  // A failed write returns here, so an account in the answer is one that was stored.
  CORVALITH_CHECK_OR_RETURN(store::upsert_account(db, written));
  return std::optional<store::ConnectedAccount>(std::move(written));
}

async::Task<EngineResult<std::optional<store::ConnectedAccount>>> refresh_youtube_account_job(
    const Engine& engine, YoutubeChannelFound found) {
  auto job = run_blocking(engine, [found = std::move(found)](store::Database& db) {
    return refresh_youtube_account(db, found);
  });
  co_return co_await std::move(job);
}

async::Task<EngineResult<std::filesystem::path>> data_folder_job(const Engine& engine) {
  auto job = run_blocking(engine, [](store::Database& db) { return std::filesystem::path(db.data_folder()); });
  co_return co_await std::move(job);
}

}  // namespace corvalith::engine
