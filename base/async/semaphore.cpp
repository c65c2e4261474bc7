/*
 * Hands out permits in arrival order, with a count and a list of waiting coroutines under one
 * mutex. A permit that comes back goes straight to the oldest waiter and raises the count only
 * when nobody waits. Semaphore, permits and parked coroutines share the state, so it lasts as long
 * as the last of them.
 */
#include "base/async/semaphore.hpp"

#include <mutex>
#include <utility>

#include "base/async/detail/park.hpp"

namespace corvalith::async {

namespace detail {

struct SemaphoreState {
  explicit SemaphoreState(std::size_t count) : permits(count) {}

  mutable std::mutex mutex;
  // Free permits only. It is 0 while anyone waits, and a permit handed to a waiter is never
  // counted here.
  std::size_t permits;
  WaitList waiting;
};

namespace {

// With the mutex held: a permit that comes back goes to the oldest waiter first.
void give_back(SemaphoreState& s, std::size_t count, Wakeups& wakeups) {
  // With 3 permits and one waiter, the waiter gets one and the count grows by 2.
  while (count > 0 && !s.waiting.empty()) {
    finish(s.waiting, *s.waiting.front(), Wake::Granted, wakeups);
    --count;
  }
  s.permits += count;
}

}  // namespace
}  // namespace detail

SemaphorePermit::SemaphorePermit(SemaphorePermit&& other) noexcept : state_(std::move(other.state_)) {}

SemaphorePermit& SemaphorePermit::operator=(SemaphorePermit&& other) noexcept {
  if (this != &other) {
    // The permit held so far goes back before the new one is taken over.
    release();
    state_ = std::move(other.state_);
  }
  return *this;
}

SemaphorePermit::~SemaphorePermit() { release(); }

void SemaphorePermit::release() {
  // Emptying state_ makes a second release do nothing. The local pointer, declared before the
  // lock, keeps the mutex alive until it is unlocked.
  const std::shared_ptr<detail::SemaphoreState> s = std::move(state_);
  if (!s) return;
  detail::Wakeups wakeups;
  std::lock_guard lock(s->mutex);
  detail::give_back(*s, 1, wakeups);
}

Semaphore::Semaphore(std::size_t permits)
    : state_(std::make_shared<detail::SemaphoreState>(permits)) {}

Semaphore::~Semaphore() = default;

Task<SemaphorePermit> Semaphore::acquire() {
  // The frame keeps the state: a permit given back after the semaphore is gone still
  // reaches this waiter.
  std::shared_ptr<detail::SemaphoreState> state = state_;
  detail::SemaphoreState& s = *state;
  // Lives in the coroutine frame, so it stays in place while the list refers to it.
  detail::WaitNode node;
  {
    std::lock_guard lock(s.mutex);
    if (s.waiting.empty() && s.permits > 0) {
      --s.permits;
      co_return SemaphorePermit(std::move(state));
    }
    s.waiting.push_back(node);
  }
  // Granted: the releaser handed its permit over to this waiter.
  co_await detail::park(state, s.mutex, s.waiting, node);
  co_return SemaphorePermit(std::move(state));
}

std::optional<SemaphorePermit> Semaphore::try_acquire() {
  std::lock_guard lock(state_->mutex);
  if (!state_->waiting.empty() || state_->permits == 0) return std::nullopt;
  --state_->permits;
  return SemaphorePermit(state_);
}

void Semaphore::add_permits(std::size_t count) {
  detail::Wakeups wakeups;
  // Declared after `wakeups`, so the mutex is unlocked before `wakeups` is destroyed.
  std::lock_guard lock(state_->mutex);
  detail::give_back(*state_, count, wakeups);
}

std::size_t Semaphore::available() const {
  std::lock_guard lock(state_->mutex);
  return state_->permits;
}

Task<MutexGuard> Mutex::lock() { co_return MutexGuard(co_await semaphore_.acquire()); }

std::optional<MutexGuard> Mutex::try_lock() {
  auto permit = semaphore_.try_acquire();
  if (!permit) return std::nullopt;
  return MutexGuard(std::move(*permit));
}

}  // namespace corvalith::async
