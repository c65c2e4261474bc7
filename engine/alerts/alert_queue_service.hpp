// The engine's one alert queue (core::AlertQueue) behind the alert queue lock,
// with the written texts of its alerts beside it and its saves, newest first;
// the dispatcher's wake-up signal; and the speech gate, always taken before the
// queue lock when both are needed.
// Every change goes through change_alert_queue ("engine/alerts/change_alert_queue.hpp").
//
//   auto locked = co_await engine.alerts().lock();
//   bool muted = locked.queue().muted;
#pragma once

#include <memory>

#include "base/async/notify.hpp"
#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "core/alerts/playing/alert_queue.hpp"
#include "engine/alerts/alert_queue_saves.hpp"
#include "engine/alerts/alert_queue_texts.hpp"
#include "engine/alerts/queue_publications.hpp"

namespace corvalith::engine {

class AlertQueueService;

// The queue while its lock is held; unlocks when destroyed or by `unlock`.
class LockedAlertQueue {
 public:
  [[nodiscard]] core::AlertQueue& queue() { return *queue_; }
  // The change step's own: kept in line with the queue after every change.
  [[nodiscard]] AlertQueueTexts& texts() { return *texts_; }
  void unlock() { guard_.unlock(); }

 private:
  friend class AlertQueueService;
  LockedAlertQueue(async::MutexGuard guard, core::AlertQueue* queue, AlertQueueTexts* texts)
      : guard_(std::move(guard)), queue_(queue), texts_(texts) {}
  async::MutexGuard guard_;
  core::AlertQueue* queue_;
  AlertQueueTexts* texts_;
};

class AlertQueueService {
 public:
  [[nodiscard]] async::Task<LockedAlertQueue> lock();
  // Start-up only, before any task reaches the queue.
  void replace(core::AlertQueue queue);

  // Shared with the writer on the blocking pool, which may outlive a change.
  [[nodiscard]] const std::shared_ptr<AlertQueueSaves>& saves() const { return saves_; }
  // What the changes publish once their saves are written ("engine/alerts/queue_publications.hpp").
  [[nodiscard]] QueuePublications& publications() { return publications_; }

  // alert_queue_wakeup: raised after a change that can move the dispatcher's
  // next wake time; one stored raise while the dispatcher is busy.
  void wake_dispatcher() { wakeup_.raise(); }
  [[nodiscard]] async::Task<void> wait_for_wakeup() { return wakeup_.wait(); }

  // The speech gate: held around decisions about speech; before the queue lock.
  [[nodiscard]] async::Task<async::MutexGuard> lock_speech_gate();

 private:
  async::Mutex mutex_;
  core::AlertQueue queue_;
  AlertQueueTexts texts_;
  std::shared_ptr<AlertQueueSaves> saves_ = std::make_shared<AlertQueueSaves>();
  QueuePublications publications_;
  async::Notify wakeup_;
  async::Mutex speech_gate_;
};

}  // namespace corvalith::engine
