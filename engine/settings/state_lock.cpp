/*
 * Awaits the engine's mutex and passes the guard to the caller. The inner task is named first, so
 * the suspending expression holds no temporary task.
 */
#include "engine/settings/state_lock.hpp"

#include <utility>

#include "engine/engine.hpp"

namespace corvalith::engine {

async::Task<async::MutexGuard> StateLock::lock() {
  auto locking = mutex_.lock();
  co_return co_await std::move(locking);
}

async::Task<async::MutexGuard> lock_engine_state(Engine& engine) {
  auto locking = engine.state_lock().lock();
  co_return co_await std::move(locking);
}

}  // namespace corvalith::engine
