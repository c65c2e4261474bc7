// The engine's clock: the wall clock for stored and queue times, a steady clock
// for schedules, and sleeps on both. Every engine task that waits for a time
// reads this one clock, so tests drive the timing with a manual clock
// ("engine/testing/manual_clock.hpp") instead of waiting in real time.
#pragma once

#include <cstdint>

#include "base/async/task.hpp"

namespace corvalith::engine {

class Clock {
 public:
  virtual ~Clock() = default;

  // Unix milliseconds, 0 before 1970: the one clock of stored times.
  [[nodiscard]] virtual std::int64_t now_unix_ms() const = 0;
  // Milliseconds that only go forward, from an arbitrary start.
  [[nodiscard]] virtual std::int64_t steady_ms() const = 0;

  // Waits until the clock reads `at` or later (at once when it does already).
  // Absolute times, so a time read before the call never lengthens the wait.
  [[nodiscard]] virtual async::Task<void> sleep_until_unix_ms(std::int64_t at) = 0;
  [[nodiscard]] virtual async::Task<void> sleep_until_steady_ms(std::int64_t at) = 0;
};

// The system's clocks and the runtime's timers.
class SystemClock final : public Clock {
 public:
  [[nodiscard]] std::int64_t now_unix_ms() const override;
  [[nodiscard]] std::int64_t steady_ms() const override;
  [[nodiscard]] async::Task<void> sleep_until_unix_ms(std::int64_t at) override;
  [[nodiscard]] async::Task<void> sleep_until_steady_ms(std::int64_t at) override;
};

}  // namespace corvalith::engine
