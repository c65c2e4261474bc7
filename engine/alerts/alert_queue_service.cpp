#include "engine/alerts/alert_queue_service.hpp"

#include <utility>

namespace corvalith::engine {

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
