// The alert queue's state (core::AlertQueue) as the engine keeps it: one value
// behind its own mutex, held only to copy, swap or change it in place. The
// queue's own operations change it and save it.
//
//   engine.alerts().update([](core::AlertQueue& q) { q.paused = true; });
#pragma once

#include <utility>

#include "core/alerts/alert_queue.hpp"
#include "engine/locked_value.hpp"

namespace corvalith::engine {

class AlertQueueService {
 public:
  [[nodiscard]] core::AlertQueue snapshot() const { return queue_.get(); }
  void replace(core::AlertQueue queue) { queue_.set(std::move(queue)); }

  // `f` changes the queue in place under the mutex; it must not wait.
  template <class F>
  auto update(F&& f) {
    return queue_.update(std::forward<F>(f));
  }

 private:
  LockedValue<core::AlertQueue> queue_;
};

}  // namespace corvalith::engine
