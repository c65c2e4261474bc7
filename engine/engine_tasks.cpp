/*
 * Handles go in and come out under the lock, while aborting and waiting work on handles already
 * taken out, so a slow task can't hold up the other methods. The replace methods hand the slot's
 * old handle back still running. The caller has to abort it.
 */
#include "engine/engine_tasks.hpp"

#include <algorithm>
#include <utility>

namespace corvalith::engine {

void EngineTasks::keep(async::AbortHandle task) {
  handles_.update([&](Handles& h) { h.background.push_back(std::move(task)); });
}

std::size_t EngineTasks::kept() const {
  return handles_.read([](const Handles& h) { return h.background.size(); });
}

std::size_t EngineTasks::end_all(std::chrono::milliseconds limit) {
  Handles all = handles_.update([](Handles& h) { return std::exchange(h, Handles{}); });
  if (all.viewers) all.background.push_back(std::move(*all.viewers));
  if (all.channel_totals) all.background.push_back(std::move(*all.channel_totals));
  // All tasks are told to stop before the first wait, so they wind down side by side under one
  // deadline: with a limit of 500 ms, a first wait of 200 ms leaves 300 ms for the rest.
  for (const auto& task : all.background) task.abort();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::size_t running = 0;
  for (const auto& task : all.background) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Once the deadline has passed, the remaining tasks are asked with a zero wait, not a negative
    // one.
    if (!task.wait_until_finished(std::max(left, std::chrono::milliseconds{0}))) ++running;
  }
  return running;
}

std::optional<async::AbortHandle> EngineTasks::replace_viewers_task(std::optional<async::AbortHandle> task) {
  return handles_.update([&](Handles& h) { return std::exchange(h.viewers, std::move(task)); });
}

std::optional<async::AbortHandle> EngineTasks::replace_channel_totals_task(std::optional<async::AbortHandle> task) {
  return handles_.update([&](Handles& h) { return std::exchange(h.channel_totals, std::move(task)); });
}

}  // namespace corvalith::engine
