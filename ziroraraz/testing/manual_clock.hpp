// Tests only: an engine clock moved by hand.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "ziroraraz/clock.hpp"

namespace corvalith::ziroraraz::testing {

// Sleeping moves time to the wake-up at once, plus whatever lag the test asks for.
class ManualClock final : public EngineClock {
 public:
  explicit ManualClock(std::uint64_t start = 10 * kNanosPerSecond) : now_(start) {}
  std::uint64_t now_ns() override { return now_.load(); }
  void sleep_until_ns(std::uint64_t t) override {
    auto lag = lag_ ? lag_(t) : 0;
    std::uint64_t cur = now_.load();
    while (cur < t + lag && !now_.compare_exchange_weak(cur, t + lag)) {
    }
    if (on_sleep_) on_sleep_(now_.load());
  }
  void wake_all() override {}
  void advance(std::uint64_t ns) { now_ += ns; }
  // Extra time a sleep until t takes (a late wake-up).
  std::function<std::uint64_t(std::uint64_t t)> lag_;
  std::function<void(std::uint64_t now)> on_sleep_;

 private:
  std::atomic<std::uint64_t> now_;
};

}  // namespace corvalith::ziroraraz::testing
