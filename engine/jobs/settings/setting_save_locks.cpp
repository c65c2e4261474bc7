/*
 * Hands out the asynchronous lock of a settings key, finding or creating it under an ordinary
 * mutex that is released before the coroutine waits.
 */
#include "engine/jobs/settings/setting_save_locks.hpp"

#include <utility>

namespace corvalith::engine {

async::Task<async::MutexGuard> SettingSaveLocks::lock(std::string_view key) {
  async::Mutex* mutex = nullptr;
  {
    std::lock_guard guard(mutex_);
    auto it = by_key_.find(key);
    if (it == by_key_.end()) it = by_key_.emplace(std::string(key), std::make_unique<async::Mutex>()).first;
    mutex = it->second.get();
  }
  auto locking = mutex->lock();
  co_return co_await std::move(locking);
}

}  // namespace corvalith::engine
