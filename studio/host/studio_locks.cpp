/*
 * Makes tasks take the Studio locks in one fixed order, so that two tasks can't each wait for a
 * lock the other holds. A LockChain lists the locks a task holds, newest last; take() compares the
 * wanted lock with that newest one before it waits, and dropping an entry drops its guard.
 */
#include "studio/host/studio_locks.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/log.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};

[[noreturn, maybe_unused]] void stop_on_wrong_order(StudioLock newest, StudioLock next) {
  base::log_error(kTarget, "a Studio lock was taken out of order held={} wanted={}", studio_lock_name(newest),
                  studio_lock_name(next));
  std::fprintf(stderr, "a Studio lock was taken out of order held=%.*s wanted=%.*s\n",
               static_cast<int>(studio_lock_name(newest).size()), studio_lock_name(newest).data(),
               static_cast<int>(studio_lock_name(next).size()), studio_lock_name(next).data());
  std::abort();
}

// A debug build aborts here. With NDEBUG the fault is only logged and take() goes on to wait for
// the lock.
void order_fault(StudioLock newest, StudioLock next) {
#ifndef NDEBUG
  stop_on_wrong_order(newest, next);
#else
  base::log_error(kTarget, "a Studio lock was taken out of order held={} wanted={}", studio_lock_name(newest),
                  studio_lock_name(next));
#endif
}

}  // namespace

std::string_view studio_lock_name(StudioLock lock) {
  switch (lock) {
    case StudioLock::Golive: return "golive_lock";
    case StudioLock::Outputs: return "outputs_lock";
    case StudioLock::StreamSwitch: return "stream_switch_lock";
    case StudioLock::Encoder: return "encoder_lock";
    case StudioLock::StudioChange: return "studio_change_lock";
    case StudioLock::StudioSwitch: return "studio_switch_lock";
  }
  return "unknown lock";
}

bool lock_order_allows(std::optional<StudioLock> newest, StudioLock next) {
  // Strictly greater, so taking the lock already held counts as a fault too. With value 2 newest,
  // 3 is allowed, while 2 and 1 are not; an empty chain allows any lock.
  return !newest || static_cast<std::uint8_t>(next) > static_cast<std::uint8_t>(*newest);
}

async::Task<void> LockChain::take(StudioLock lock) {
  if (auto n = newest(); !lock_order_allows(n, lock)) order_fault(*n, lock);
  auto guard = co_await locks_.mutex(lock).lock();
  // Recorded only once the lock is held, so a chain still waiting doesn't list it.
  held_.push_back(Held{lock, std::move(guard)});
}

void LockChain::release(StudioLock lock) {
  // Releasing anything but the newest lock is logged, yet the lock is still let go if the chain
  // holds it; otherwise nothing changes.
  if (held_.empty() || held_.back().lock != lock) {
    base::log_error(kTarget, "a Studio lock was released out of order lock={}", studio_lock_name(lock));
    auto it = std::ranges::find(held_, lock, &Held::lock);
    if (it != held_.end()) held_.erase(it);
    return;
  }
  held_.pop_back();
}

// Pops from the back, so the locks are released newest first, the reverse of how they were taken.
void LockChain::release_all() {
  while (!held_.empty()) held_.pop_back();
}

bool LockChain::holds(StudioLock lock) const { return std::ranges::find(held_, lock, &Held::lock) != held_.end(); }

std::optional<StudioLock> LockChain::newest() const {
  if (held_.empty()) return std::nullopt;
  return held_.back().lock;
}

}  // namespace corvalith::studio
