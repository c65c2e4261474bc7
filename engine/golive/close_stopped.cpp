/*
 * Waits for the tasks of stopped destinations to end and aborts those that don't.
 * close_stopped_destinations takes one matching entry at a time out of the shared list and awaits
 * close_stopped_task on it, which races the task's end against the deadline and any give-up
 * signals. A task being closed is no longer in the list, so CloseGuard keeps a copy and hands it
 * back through track_closing_task if the close is dropped midway.
 */
#include "engine/golive/close_stopped.hpp"

#include <algorithm>
#include <variant>

#include "base/async/first_of.hpp"
#include "base/log.hpp"
#include "golive/stop_flag.hpp"

namespace corvalith::engine {

namespace {

constexpr base::LogTarget kLog{"corvalith::engine::golive"};

// Puts the task back when the close is dropped before it finished.
struct CloseGuard {
  CloseGuard(std::shared_ptr<ClosingTasks> c, std::string i, GoLiveTask t)
      : closing(std::move(c)), id(std::move(i)), task(std::move(t)) {}
  std::shared_ptr<ClosingTasks> closing;
  std::string id;
  // Emptied once the task has ended, which makes the destructor leave the list alone.
  std::optional<GoLiveTask> task;
  CloseGuard(const CloseGuard&) = delete;
  CloseGuard& operator=(const CloseGuard&) = delete;
  ~CloseGuard() {
    if (task) track_closing_task(*closing, id, std::move(*task));
  }
};

// Taken by value, so both receivers live in the coroutine's frame as long as the wait does.
async::Task<void> either_signal(GiveUpSignals signals) {
  auto race = async::first_of(golive::wait_for_stop(signals.first), golive::wait_for_stop(signals.second));
  co_await std::move(race);
}

}  // namespace

void track_closing_task(ClosingTasks& closing, std::string name, GoLiveTask task) {
  // Read before the task is moved into the list below.
  const bool ended = task.handle.is_finished();
  closing.update([&](auto& list) {
    std::erase_if(list, [](const ClosingTask& c) { return c.task.handle.is_finished(); });
    if (!ended) list.push_back({std::move(name), std::move(task)});
  });
}

async::Task<void> close_stopped_destinations(std::shared_ptr<ClosingTasks> closing, std::string id) {
  for (;;) {
    // Searches from the start each round, which is how entries added during the previous close are
    // found.
    auto next = closing->update([&](auto& list) -> std::optional<GoLiveTask> {
      auto it = std::find_if(list.begin(), list.end(), [&](const ClosingTask& c) { return c.name == id; });
      if (it == list.end()) return std::nullopt;
      GoLiveTask task = std::move(it->task);
      // The last entry fills the gap, so order isn't kept: taking a from [a, b, c] leaves [c, b].
      // The check avoids moving the last entry onto itself.
      if (it != list.end() - 1) *it = std::move(list.back());
      list.pop_back();
      return task;
    });
    if (!next) co_return;
    auto close = close_stopped_task(closing, id, std::move(*next));
    co_await std::move(close);
  }
}

async::Task<void> close_stopped_task(std::shared_ptr<ClosingTasks> closing, std::string id, GoLiveTask task,
                                     std::optional<GiveUpSignals> give_up, std::chrono::milliseconds deadline) {
  // Armed before the first await, with a copy, because the task itself is still needed for the
  // abort.
  CloseGuard guard{std::move(closing), std::move(id), task};
  auto ended = wait_golive_task(task);
  auto timer = async::sleep_for(deadline);
  auto in_time = async::first_of(std::move(ended), std::move(timer));
  // Without signals this side never finishes, and the end or the deadline decides.
  auto signal = give_up ? either_signal(std::move(*give_up)) : wait_forever();
  auto race = async::first_of(std::move(in_time), std::move(signal));
  auto got = co_await std::move(race);
  // Outer 0 with inner 0 is the task's own end, outer 0 with inner 1 the deadline, outer 1 a
  // signal.
  if (got.index() == 0 && std::get<0>(got).index() == 0) {
    guard.task.reset();
    co_return;
  }
  if (got.index() == 0) {
    base::log_warn(kLog, "Go live: a stopped destination did not close in time; cutting it off");
  }
  // The second wait makes sure the task is gone on return. The guard is released only after it, so
  // a drop during this wait still puts the task back.
  task.handle.abort();
  auto gone = wait_golive_task(task);
  co_await std::move(gone);
  guard.task.reset();
}

}  // namespace corvalith::engine
