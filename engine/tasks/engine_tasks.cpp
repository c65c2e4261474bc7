/*
 * Keeps the abort handles of the engine's running tasks in one guarded value, so that adding,
 * counting and swapping each happen in a single update or read.
 */
#include "engine/tasks/engine_tasks.hpp"

#include <utility>

namespace corvalith::engine {

void EngineTasks::keep(async::AbortHandle task) {
  handles_.update([&](Handles& h) { h.background.push_back(std::move(task)); });
}

std::size_t EngineTasks::kept() const {
  return handles_.read([](const Handles& h) { return h.background.size(); });
}

std::optional<async::AbortHandle> EngineTasks::replace_viewers_task(std::optional<async::AbortHandle> task) {
  // The previous handle comes back without being aborted here, so the caller decides its task's
  // fate; passing none empties the slot.
  return handles_.update([&](Handles& h) { return std::exchange(h.viewers, std::move(task)); });
}

std::optional<async::AbortHandle> EngineTasks::replace_channel_totals_task(std::optional<async::AbortHandle> task) {
  return handles_.update([&](Handles& h) { return std::exchange(h.channel_totals, std::move(task)); });
}

}  // namespace corvalith::engine
