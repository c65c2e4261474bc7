// Watch time and watch-time points. The chat handling notes who it sees: the
// viewers seen since the last save (five minutes each per save) and, while
// loyalty is on and their platform is live, the chatters to pay at the end
// of each loyalty interval. Two engine tasks turn them into stored minutes
// and points.
#pragma once

#include <cstddef>
#include <set>

#include "base/async/task.hpp"
#include "core/audience/chat_spikes.hpp"
#include "core/model/event.hpp"
#include "engine/engine.hpp"
#include "engine/locked_value.hpp"
#include "store/tables/audience/watch_time.hpp"

namespace corvalith::engine {

inline constexpr std::size_t kSeenViewersCap = 100'000;
inline constexpr std::int64_t kWatchSavePeriodMs = 300'000;
inline constexpr std::int64_t kWatchMinutesPerSave = 5;
inline constexpr std::int64_t kWatchPointsCheckMs = 30'000;

struct WatchTime {
  LockedValue<std::set<store::AccountRef>> seen;  // since the last save
  LockedValue<core::WatchTimeState> points;       // chatters of this loyalty interval
};

// A live chat message's author, for both: seen (up to the cap) and, while
// loyalty is on and the message's platform is live, a watcher to pay.
void note_chat_watcher(Engine& engine, const core::Event& event);

// Every five minutes the viewers seen are credited five minutes each.
[[nodiscard]] async::Task<void> run_watch_time_saver(EngineRef engine);

// One look: starts the interval when the channel went live with loyalty on, and
// pays the chatters once a whole interval has passed; not live, or loyalty off,
// drops them unpaid.
[[nodiscard]] async::Task<void> pay_watch_time_points(EngineRef engine);

// Every 30 seconds, one look.
[[nodiscard]] async::Task<void> run_watch_time_points(EngineRef engine);

}  // namespace corvalith::engine
