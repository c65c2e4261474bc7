// Closing the tasks of stopped destinations: each is waited for, and cut off
// when it has not ended 2 s after its close began, so an old connection never
// outlives its replacement by more than that. Tasks of one destination are
// closed one after another.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "base/async/task.hpp"
#include "base/async/watch.hpp"
#include "engine/golive/golive_state.hpp"

namespace corvalith::engine {

inline constexpr std::chrono::seconds kCloseDeadline{2};

// Drops the entries whose task has ended, then adds this one unless it has ended too.
void track_closing_task(ClosingTasks& closing, std::string name, GoLiveTask task);

// Closes every task held under `id`, also those added while it runs.
async::Task<void> close_stopped_destinations(std::shared_ptr<ClosingTasks> closing, std::string id);

// Either signal (true, or its sender gone) cuts the task off at once, without a log line.
using GiveUpSignals = std::pair<async::WatchReceiver<bool>, async::WatchReceiver<bool>>;

// Abandoned midway, the task goes back into `closing` under `id`.
async::Task<void> close_stopped_task(std::shared_ptr<ClosingTasks> closing, std::string id, GoLiveTask task,
                                     std::optional<GiveUpSignals> give_up = std::nullopt,
                                     std::chrono::milliseconds deadline = kCloseDeadline);

}  // namespace corvalith::engine
