/*
 * Holds the cached totals and fills them from the store at start. Two locks work together:
 * `store_work_` is awaited and may be held across store jobs, while the lock inside `cached_`
 * covers just one short read or change. The getters hand out copies, so a caller can edit them and
 * give them back through `replace`.
 */
#include "engine/accounts/channel_totals_cache.hpp"

#include "base/json/codec.hpp"
#include "base/log.hpp"
#include "engine/jobs/run_blocking.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::channel_totals"};

struct SavedTotals {
  std::vector<store::StoredChannelTotal> totals;
  std::vector<store::ConnectedAccount> accounts;
};

// Both lists or the first error, so the cache is never filled with totals that lack their
// accounts.
store::StoreResult<SavedTotals> read_saved_totals(store::Database& db) {
  auto totals = store::list_channel_totals(db);
  if (!totals) return std::unexpected(std::move(totals.error()));
  auto accounts = store::list_accounts(db);
  if (!accounts) return std::unexpected(std::move(accounts.error()));
  return SavedTotals{std::move(*totals), std::move(*accounts)};
}

}  // namespace

async::Task<async::MutexGuard> ChannelTotalsCache::lock_for_store_work() {
  auto locking = store_work_.lock();
  co_return co_await std::move(locking);
}

ChannelTotals ChannelTotalsCache::totals() const {
  return cached_.read([](const ChannelTotalsState& c) { return c.totals; });
}

std::set<core::Platform> ChannelTotalsCache::platforms() const {
  return cached_.read([](const ChannelTotalsState& c) { return c.platforms; });
}

void ChannelTotalsCache::replace(ChannelTotals totals, std::set<core::Platform> platforms) {
  cached_.update([&](ChannelTotalsState& s) {
    // The new totals go in first because the erase below checks the unsaved keys against them.
    s.totals = std::move(totals);
    s.platforms = std::move(platforms);
    // A key whose total went (its account was removed) is no longer unsaved.
    std::erase_if(s.unsaved, [&](const ChannelTotalKey& k) { return !s.totals.contains(k); });
  });
}

// The update lock is held from the read to `replace`; otherwise an update in between would be
// overwritten by older rows.
async::Task<void> restore_channel_totals(Engine& engine) {
  ChannelTotalsCache& cache = engine.channel_totals();
  auto locking = cache.lock_for_store_work();
  auto guard = co_await std::move(locking);
  auto job = run_blocking(engine, [](store::Database& db) { return read_saved_totals(db); });
  auto saved = co_await std::move(job);
  if (!saved) {
    base::log_warn(kLog, "couldn't read the saved channel totals err={}", to_text(saved.error()));
    co_return;
  }
  ChannelTotals totals;
  for (auto& t : saved->totals) totals.insert_or_assign({t.platform, t.metric}, std::move(t.total));
  std::set<core::Platform> platforms;
  for (const auto& a : saved->accounts) {
    // An account whose platform name isn't recognised is skipped; the others still load.
    if (auto p = json::enum_from_name<core::Platform>(a.platform)) platforms.insert(*p);
  }
  cache.replace(std::move(totals), std::move(platforms));
}

}  // namespace corvalith::engine
