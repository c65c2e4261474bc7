// The engine clock: nanoseconds on the monotonic clock since the process's first
// reading, plus one second, so that no engine time stamp is ever 0. Every engine
// time (frames, sound blocks, transitions, parking, notices) is a reading of it.
#pragma once

#include <cstdint>

namespace corvalith::ziroraraz {

inline constexpr std::uint64_t kNanosPerSecond = 1'000'000'000ULL;
inline constexpr std::uint64_t kNanosPerMilli = 1'000'000ULL;

[[nodiscard]] std::uint64_t monotonic_now_ns();

// Where the frame loop and the watchdog read time and sleep. The engine runs on
// the system clock; tests hand in a clock they move by hand, so frames, lateness
// and retry times can be checked without real waiting.
class EngineClock {
 public:
  virtual ~EngineClock() = default;
  [[nodiscard]] virtual std::uint64_t now_ns() = 0;
  // Returns at the given engine time, or earlier when woken for a stop.
  virtual void sleep_until_ns(std::uint64_t t) = 0;
  // Wakes every sleeper early (the engine is stopping).
  virtual void wake_all() = 0;
};

// The engine clock itself, sleeping on the system's monotonic clock.
EngineClock& system_engine_clock();

// Saturating differences: a clock reading earlier than another counts as no time.
[[nodiscard]] constexpr std::uint64_t elapsed_ns(std::uint64_t from, std::uint64_t to) {
  return to > from ? to - from : 0;
}
[[nodiscard]] constexpr std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > ~0ULL - b ? ~0ULL : a + b;
}

}  // namespace corvalith::ziroraraz
