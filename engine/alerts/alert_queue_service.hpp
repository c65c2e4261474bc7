// The engine's one alert queue (core::AlertQueue) behind the alert queue lock,
// an asynchronous mutex that a change holds across its save so that the saved
// rows follow the changes in order; the dispatcher's wake-up signal; and the
// speech gate, always taken before the queue lock when both are needed.
// Every change goes through change_alert_queue ("engine/alerts/change_alert_queue.hpp").
//
//   auto locked = co_await engine.alerts().lock();
//   bool muted = locked.queue().muted;
#pragma once

#include "base/async/notify.hpp"
#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "core/alerts/alert_queue.hpp"

namespace corvalith::engine {

class AlertQueueService;

// The queue while its lock is held; unlocks when destroyed or by `unlock`.
class LockedAlertQueue {
 public:
  [[nodiscard]] core::AlertQueue& queue() { return *queue_; }
  void unlock() { guard_.unlock(); }

 private:
  friend class AlertQueueService;
  LockedAlertQueue(async::MutexGuard guard, core::AlertQueue* queue) : guard_(std::move(guard)), queue_(queue) {}
  async::MutexGuard guard_;
  core::AlertQueue* queue_;
};

class AlertQueueService {
 public:
  [[nodiscard]] async::Task<LockedAlertQueue> lock();
  // Start-up only, before any task reaches the queue.
  void replace(core::AlertQueue queue) { queue_ = std::move(queue); }

  // alert_queue_wakeup: raised after a change that can move the dispatcher's
  // next wake time; one stored raise while the dispatcher is busy.
  void wake_dispatcher() { wakeup_.raise(); }
  [[nodiscard]] async::Task<void> wait_for_wakeup() { return wakeup_.wait(); }

  // The speech gate: held around decisions about speech; before the queue lock.
  [[nodiscard]] async::Task<async::MutexGuard> lock_speech_gate();

 private:
  async::Mutex mutex_;
  core::AlertQueue queue_;
  async::Notify wakeup_;
  async::Mutex speech_gate_;
};

}  // namespace corvalith::engine
