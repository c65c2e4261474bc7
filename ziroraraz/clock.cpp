/*
 * Gives the engine its time stamps and a sleep that can be cut short. Stamps count from one fixed
 * origin; a sleeper waits on a condition variable until its time comes or the generation moves.
 */
#include "ziroraraz/clock.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace corvalith::ziroraraz {
namespace {

using Steady = std::chrono::steady_clock;

Steady::time_point clock_origin() {
  // A function-local static: thread-safe first initialisation, every later reader
  // sees the same origin.
  static const Steady::time_point origin = Steady::now();
  return origin;
}

class SystemClock final : public EngineClock {
 public:
  std::uint64_t now_ns() override { return monotonic_now_ns(); }

  void sleep_until_ns(std::uint64_t t) override {
    const auto now = monotonic_now_ns();
    if (t <= now) return;
    std::unique_lock lock(mutex_);
    // One increment releases all current sleepers, and a spurious wakeup goes back to waiting
    // because the number is unchanged. A wake from before this point doesn't shorten the sleep.
    const auto seen = generation_;
    cv_.wait_for(lock, std::chrono::nanoseconds(t - now), [&] { return generation_ != seen; });
  }

  void wake_all() override {
    {
      std::lock_guard lock(mutex_);
      ++generation_;
    }
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::uint64_t generation_ = 0;
};

}  // namespace

std::uint64_t monotonic_now_ns() {
  // The origin is read first: on the first call it is set here, so the reading below can't precede
  // it.
  const auto origin = clock_origin();
  const auto now = Steady::now();
  const auto elapsed = now < origin ? Steady::duration::zero() : now - origin;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) +
         kNanosPerSecond;
}

EngineClock& system_engine_clock() {
  static SystemClock clock;
  return clock;
}

}  // namespace corvalith::ziroraraz
