/*
 * Gathers the authors of live chat messages in memory and turns them into stored watch minutes and
 * loyalty points. note_chat_watcher fills two separately locked values, and two endless tasks
 * empty them: the saver swaps out the set of accounts, the points task asks take_watch_time_payout
 * who is due. Both take the data out before the database write, so a failed write is logged and
 * not tried again.
 */
#include "engine/chat/watch_time.hpp"

#include <utility>
#include <vector>

#include "base/log.hpp"
#include "base/saturating.hpp"
#include "core/audience/cooldowns.hpp"
#include "engine/clock.hpp"
#include "engine/jobs/run_blocking.hpp"
#include "engine/settings/settings_service.hpp"
#include "store/tables/audience/loyalty.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith_engine::loyalty"};

}  // namespace

void note_chat_watcher(Engine& engine, const core::Event& event) {
  const auto* chat = std::get_if<core::EventKind::ChatMessage>(&event.kind);
  if (chat == nullptr || event.origin != core::EventOrigin::Live) return;
  const core::Actor& actor = chat->actor;
  if (actor.id && !actor.id->empty()) {
    // The set credits a viewer once per save however often they write. At the cap newcomers are
    // left out until the saver empties it.
    engine.watch_time().seen.update([&](std::set<store::AccountRef>& seen) {
      if (seen.size() < kSeenViewersCap) seen.emplace(event.platform, *actor.id);
    });
  }
  // A platform without an entry in `live` counts as not live.
  const bool pays = engine.settings().read([&](const SettingsState& s) {
    const auto live = s.live.find(event.platform);
    return s.loyalty.enabled && live != s.live.end() && live->second;
  });
  if (!pays) return;
  engine.watch_time().points.update([&](core::WatchTimeState& w) { core::note_active_chatter(w.chatters, actor); });
}

async::Task<void> run_watch_time_saver(EngineRef engine) {
  // The show timer starts here once the show sequence is kept.
  for (;;) {
    auto sleeping = engine->clock().sleep_until_steady_ms(base::add_saturating(engine->clock().steady_ms(), kWatchSavePeriodMs));
    co_await std::move(sleeping);
    // Taking and clearing are one step, so a viewer noted while the save runs lands in the next
    // period's set.
    std::set<store::AccountRef> seen = engine->watch_time().seen.exchange({});
    if (seen.empty()) continue;
    std::vector<store::AccountRef> accounts(seen.begin(), seen.end());
    auto saving = run_blocking(*engine, [accounts = std::move(accounts)](store::Database& db) {
      return store::add_watch_minutes(db, accounts, kWatchMinutesPerSave);
    });
    // A failed save loses this period's minutes; the next period saves as usual.
    if (auto saved = co_await std::move(saving); !saved) {
      base::log_warn(kLog, "couldn't save watch time err={}", to_text(saved.error()));
    }
  }
}

async::Task<void> pay_watch_time_points(EngineRef engine) {
  const std::int64_t now = engine->clock().now_unix_ms();
  struct Config {
    core::LoyaltyConfig loyalty;
    bool live = false;
  };
  const Config config = engine->settings().read([](const SettingsState& s) {
    Config c{s.loyalty, false};
    // One live platform is enough here; whether a chatter's own platform was live was settled when
    // the message was noted.
    for (const auto& [platform, on] : s.live) c.live = c.live || on;
    return c;
  });
  // This runs even when not live or with loyalty off, because the same call starts the interval
  // and drops the chatters.
  const std::vector<core::Actor> due = engine->watch_time().points.update([&](core::WatchTimeState& w) {
    return core::take_watch_time_payout(w, config.loyalty, config.live, now);
  });
  std::vector<store::AccountRef> items;
  for (const core::Actor& a : due) {
    if (a.id) items.emplace_back(a.platform, *a.id);
  }
  if (items.empty()) co_return;
  auto paying = run_blocking(*engine, [items = std::move(items), points = config.loyalty.per_interval](store::Database& db) {
    return store::add_points_to_viewers(db, items, points);
  });
  if (auto paid = co_await std::move(paying); !paid) {
    base::log_warn(kLog, "couldn't pay watch-time points err={}", to_text(paid.error()));
  }
}

async::Task<void> run_watch_time_points(EngineRef engine) {
  for (;;) {
    // The wait counts from the end of the last look, so a payment can come some 30 seconds after
    // its interval ends.
    auto sleeping = engine->clock().sleep_until_steady_ms(base::add_saturating(engine->clock().steady_ms(), kWatchPointsCheckMs));
    co_await std::move(sleeping);
    auto paying = pay_watch_time_points(engine);
    co_await std::move(paying);
  }
}

}  // namespace corvalith::engine
