// The engine's one asynchronous state lock: every read, change and write-back
// of settings (and other engine-wide changes) holds its guard across their
// steps, so they are serialised. Waiters are served in arrival order; waiting
// never blocks a thread.
//
//   auto locking = lock_engine_state(engine);
//   auto guard = co_await std::move(locking);
#pragma once

#include "base/async/semaphore.hpp"

namespace corvalith::engine {

class Engine;

class StateLock {
 public:
  [[nodiscard]] async::Task<async::MutexGuard> lock();

 private:
  async::Mutex mutex_;
};

[[nodiscard]] async::Task<async::MutexGuard> lock_engine_state(Engine& engine);

}  // namespace corvalith::engine
