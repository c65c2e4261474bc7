/*
 * Changes a channel total in the cache, writes it to the store and sends overlays the new view, in
 * that order. The cache is what the view is built from, so a failed save doesn't hold a new total
 * back. A failed save leaves its key in `unsaved`, and the next update of that key writes it again
 * even if the total stayed the same. Live events take the same path, but raise only totals the
 * cache already holds.
 */
#include "engine/accounts/channel_totals.hpp"

#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "base/log.hpp"
#include "engine/accounts/channel_totals_cache.hpp"
#include "engine/bus/live_bus.hpp"
#include "engine/bus/state_changes.hpp"
#include "engine/clock.hpp"
#include "engine/jobs/run_blocking.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::channel_totals"};

// YouTube keeps followers only, so a paid subscription there adds nothing; platforms not named
// here keep neither metric.
bool keeps(core::Platform platform, store::ChannelMetric metric) {
  switch (platform) {
    case core::Platform::Twitch:
    case core::Platform::Kick: return true;
    case core::Platform::Youtube: return metric == store::ChannelMetric::Followers;
    default: return false;
  }
}

}  // namespace

// The guard lives until the coroutine ends, so a second update can't start between this one's
// change, save and refresh. `save_channel_total` doesn't take this lock itself, which is why it
// can be awaited from here.
async::Task<void> update_channel_total(EngineRef engine, core::Platform platform, store::ChannelMetric metric,
                                       ChannelTotalCompute compute) {
  ChannelTotalsCache& cache = engine->channel_totals();
  auto locking = cache.lock_for_store_work();
  auto guard = co_await std::move(locking);
  // The platform connectors aren't kept by the engine yet, so there is no
  // connector to compare with: every update goes ahead.
  struct Outcome {
    bool changed = false;
    bool pending = false;
  };
  const std::optional<Outcome> outcome = cache.with_state([&](ChannelTotalsState& s) -> std::optional<Outcome> {
    const ChannelTotalKey key{platform, metric};
    const auto it = s.totals.find(key);
    std::optional<core::ChannelTotal> old;
    if (it != s.totals.end()) old = it->second;
    std::optional<core::ChannelTotal> next = compute(old);
    // Leaves before anything is written: a compute that declines causes no save and no frame.
    if (!next) return std::nullopt;
    Outcome o;
    o.changed = !old || !core::channel_total_same(*old, *next);
    s.totals.insert_or_assign(key, std::move(*next));  // a fresh `updated_at` even when the same
    // Say 101 was cached but its save failed. If the next compute gives 101 again, `changed` is
    // false, yet the key is in `unsaved`, so it is saved without a new frame.
    o.pending = o.changed || s.unsaved.contains(key);
    return o;
  });
  if (!outcome) co_return;
  if (outcome->pending) {
    auto saving = save_channel_total(engine, platform, metric);
    co_await std::move(saving);
  }
  if (outcome->changed) refresh_channel_totals_view(*engine);
}

// Copies the total out under the state lock, then writes the copy in a blocking job, since the
// state lock must not be held across a wait.
async::Task<void> save_channel_total(EngineRef engine, core::Platform platform, store::ChannelMetric metric) {
  ChannelTotalsCache& cache = engine->channel_totals();
  const ChannelTotalKey key{platform, metric};
  const std::optional<core::ChannelTotal> total =
      cache.with_state([&](ChannelTotalsState& s) -> std::optional<core::ChannelTotal> {
        const auto it = s.totals.find(key);
        if (it == s.totals.end()) {
          // With no total left there is nothing to retry, so the key must not stay marked.
          s.unsaved.erase(key);
          return std::nullopt;
        }
        return it->second;
      });
  if (!total) co_return;
  auto job = run_blocking(*engine, [platform, metric, copy = *total](store::Database& db) {
    return store::upsert_channel_total(db, platform, metric, copy);
  });
  auto saved = co_await std::move(job);
  if (saved) {
    cache.with_state([&](ChannelTotalsState& s) { s.unsaved.erase(key); });
    co_return;
  }
  base::log_warn(kLog, "couldn't save a channel total; trying again err={} platform={} metric={}",
                 to_text(saved.error()), core::platform_name(platform), json::enum_name(metric));
  // `insert` reports true only for a key that wasn't there, so repeated failures are logged but
  // wake nobody again.
  const bool newly = cache.with_state([&](ChannelTotalsState& s) { return s.unsaved.insert(key).second; });
  if (newly) notify_state_changed(*engine);
}

ChannelTotalsSnapshot channel_totals_snapshot(const Engine& engine) {
  // No platform counts as connected until the engine keeps connectors; the
  // saved accounts decide what shows.
  return engine.channel_totals().read_state([](const ChannelTotalsState& s) {
    ChannelTotalsSnapshot out;
    for (const auto& [key, total] : s.totals) {
      // `update_channel_total` stores totals without looking at `platforms`, so those without a
      // saved account are held back here.
      if (!s.platforms.contains(key.first)) continue;
      out[std::string(core::platform_name(key.first))][std::string(json::enum_name(key.second))] = total;
    }
    return out;
  });
}

void refresh_channel_totals_view(Engine& engine) {
  json::Value state = json::Value::object();
  state["channel_totals"] = json::to_value(channel_totals_snapshot(engine));
  LiveBus& bus = engine.bus();
  const std::uint64_t seq = bus.take_seq();
  bus.send_overlay(build_state_frame(overlay_target::All{}, seq, state));
}

std::optional<ChannelTotalCount> channel_total_count(const core::Event& event) {
  if (event.origin != core::EventOrigin::Live) return std::nullopt;
  std::optional<ChannelTotalCount> out;
  if (std::holds_alternative<core::EventKind::Follow>(event.kind)) {
    out = ChannelTotalCount{store::ChannelMetric::Followers, 1};
  } else if (const auto* sub = std::get_if<core::EventKind::Subscription>(&event.kind)) {
    // Months of 0 or 1 count as new; from 2 on the subscriber is already in the total. Gifted ones
    // are left to the gift batch, which adds its whole count at once.
    if (!sub->gifted_by && sub->months < 2) out = ChannelTotalCount{store::ChannelMetric::PaidSubs, 1};
  } else if (const auto* batch = std::get_if<core::EventKind::GiftBatch>(&event.kind)) {
    out = ChannelTotalCount{store::ChannelMetric::PaidSubs, batch->count};
  }
  if (out && !keeps(event.platform, out->metric)) return std::nullopt;
  return out;
}

async::Task<void> count_channel_totals(EngineRef engine, const core::Event& event) {
  const std::optional<ChannelTotalCount> counted = channel_total_count(event);
  if (!counted) co_return;
  const std::int64_t now = engine->clock().now_unix_ms();
  // A first Kick follower count starts here only with a Kick connector, which
  // the engine doesn't keep yet; a total that exists is raised.
  auto updating = update_channel_total(
      engine, event.platform, counted->metric,
      [count = counted->count, now](const std::optional<core::ChannelTotal>& old) -> std::optional<core::ChannelTotal> {
        // Without a known total there is no base to add to: a batch of 5 must not turn an unknown
        // count into 5.
        if (!old) return std::nullopt;
        return core::channel_total_bump(*old, count, now);
      });
  co_await std::move(updating);
}

}  // namespace corvalith::engine
