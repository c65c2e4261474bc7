// Asynchronous semaphore and mutex, both first-in, first-out: a waiter is served before
// anyone who asks later, and a released permit goes straight to the oldest waiter.
//
//   Semaphore pictures{2};
//   SemaphorePermit permit = co_await pictures.acquire();   // released when destroyed
//
//   Mutex state_lock;
//   MutexGuard guard = co_await state_lock.lock();          // may be held across waits
//
// A permit shares the state it gives back into, so it may outlive its semaphore (a drain
// task ended with the runtime, after the server that made it is gone).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "base/async/task.hpp"

namespace corvalith::async {

namespace detail {
struct SemaphoreState;
}

class SemaphorePermit {
 public:
  SemaphorePermit() = default;  // holds nothing
  SemaphorePermit(SemaphorePermit&& other) noexcept;
  SemaphorePermit& operator=(SemaphorePermit&& other) noexcept;
  ~SemaphorePermit();

  bool holds() const { return state_ != nullptr; }
  // Gives the permit back now.
  void release();

 private:
  friend class Semaphore;
  explicit SemaphorePermit(std::shared_ptr<detail::SemaphoreState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::SemaphoreState> state_;
};

class Semaphore {
 public:
  explicit Semaphore(std::size_t permits);
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;
  ~Semaphore();

  // Waits, in arrival order, for one permit.
  Task<SemaphorePermit> acquire();
  // A permit now, or nothing when none is free or someone is already waiting.
  std::optional<SemaphorePermit> try_acquire();
  // Adds permits for good (handed to waiters first).
  void add_permits(std::size_t count);
  std::size_t available() const;

 private:
  std::shared_ptr<detail::SemaphoreState> state_;
};

class MutexGuard {
 public:
  MutexGuard() = default;  // holds nothing
  bool holds() const { return permit_.holds(); }
  void unlock() { permit_.release(); }

 private:
  friend class Mutex;
  explicit MutexGuard(SemaphorePermit permit) : permit_(std::move(permit)) {}
  SemaphorePermit permit_;
};

class Mutex {
 public:
  Mutex() : semaphore_(1) {}

  Task<MutexGuard> lock();
  std::optional<MutexGuard> try_lock();

 private:
  Semaphore semaphore_;
};

}  // namespace corvalith::async
