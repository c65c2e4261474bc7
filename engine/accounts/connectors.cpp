/*
 * Keeps each platform's connector and event task in step, with the tasks under a mutex of their
 * own and every abort made after that mutex is released.
 */
#include "engine/accounts/connectors.hpp"

#include <utility>

namespace corvalith::engine {

Connectors::~Connectors() { stop_all(); }

void Connectors::install(connector::ConnectorHandle connector, std::optional<async::AbortHandle> task) {
  // Read before the handle is moved into the map, which leaves `connector` empty.
  const core::Platform p = connector->platform();
  map_.put(p, std::move(connector));
  std::optional<async::AbortHandle> previous;
  {
    std::lock_guard lock(tasks_mutex_);
    if (auto it = tasks_.find(p); it != tasks_.end()) previous = std::move(it->second);
    if (task) {
      tasks_[p] = std::move(*task);
    } else {
      // A connector without a task must not keep its predecessor's handle.
      tasks_.erase(p);
    }
  }
  if (previous) previous->abort();
}

connector::ConnectorHandle Connectors::remove(core::Platform p) {
  std::optional<async::AbortHandle> task;
  {
    std::lock_guard lock(tasks_mutex_);
    if (auto it = tasks_.find(p); it != tasks_.end()) {
      task = std::move(it->second);
      tasks_.erase(it);
    }
  }
  if (task) task->abort();
  return map_.take(p);
}

void Connectors::stop_all() {
  std::map<core::Platform, async::AbortHandle> tasks;
  {
    std::lock_guard lock(tasks_mutex_);
    // Emptied by the swap, so a second call, such as the destructor's after a shut-down, finds
    // nothing to abort.
    tasks.swap(tasks_);
  }
  for (auto& [p, t] : tasks) t.abort();
}

}  // namespace corvalith::engine
