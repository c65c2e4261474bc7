/*
 * Saves an account row and brings the engine's cached channel totals into line with it. The store
 * reports whether it cleared the platform's totals, and that answer decides whether the cache
 * drops them too and the view is refreshed.
 */
#include "engine/accounts/signed_in_account.hpp"

#include <utility>

#include "base/try.hpp"
#include "core/model/platform.hpp"
#include "engine/accounts/channel_totals.hpp"
#include "engine/accounts/channel_totals_cache.hpp"
#include "engine/jobs/run_blocking.hpp"

namespace corvalith::engine {

namespace {

// Only these four names can have an account row saved; another name gives nullopt, and the save is
// refused before the lock is taken.
std::optional<core::Platform> platform_of(std::string_view name) {
  for (auto p : {core::Platform::Twitch, core::Platform::Youtube, core::Platform::Kick, core::Platform::Facebook}) {
    if (core::platform_name(p) == name) return p;
  }
  return std::nullopt;
}

}  // namespace

async::Task<EngineResult<void>> save_signed_in_account(EngineRef engine, store::ConnectedAccount row) {
  const auto platform = platform_of(row.platform);
  if (!platform) co_return std::unexpected(EngineError::internal("no such platform: " + row.platform));
  // Held across the store work, as a disconnect holds it, so totals never interleave with the account change.
  auto totals_locking = engine->channel_totals().lock_for_store_work();
  auto totals_guard = co_await std::move(totals_locking);
  auto job = run_blocking(*engine, [row = std::move(row)](store::Database& db) {
    return store::upsert_account_clearing_totals(db, row);
  });
  CORVALITH_CO_TRY(const bool cleared, co_await std::move(job));
  auto totals = engine->channel_totals().totals();
  auto platforms = engine->channel_totals().platforms();
  // The first part of the cache key is the platform, so the other platforms' totals stay.
  if (cleared) std::erase_if(totals, [&](const auto& entry) { return entry.first.first == *platform; });
  // Done even when nothing was cleared, so a platform's first account is noted too.
  platforms.insert(*platform);
  engine->channel_totals().replace(std::move(totals), std::move(platforms));
  if (cleared) refresh_channel_totals_view(*engine);
  co_return EngineResult<void>{};
}

}  // namespace corvalith::engine
