#include "engine/alerts/alert_queue_service.hpp"

#include <utility>

#include "core/alerts/playing/alert_queue_view.hpp"

namespace corvalith::engine {

void AlertQueueService::replace(core::AlertQueue queue) {
  // The queue read from the store names these clips until a newer save is written.
  saves_->note_stored_media(core::queued_speech_media(queue));
  queue_ = std::move(queue);
  texts_.forget();
}

async::Task<LockedAlertQueue> AlertQueueService::lock() {
  auto locking = mutex_.lock();
  auto guard = co_await std::move(locking);
  co_return LockedAlertQueue(std::move(guard), &queue_, &texts_);
}

async::Task<async::MutexGuard> AlertQueueService::lock_speech_gate() {
  auto locking = speech_gate_.lock();
  co_return co_await std::move(locking);
}

}  // namespace corvalith::engine
