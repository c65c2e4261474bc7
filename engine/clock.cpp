/*
 * Reads the system's two clocks and sleeps until an absolute time on either.
 */
#include "engine/clock.hpp"

#include <algorithm>
#include <chrono>

#include "base/async/runtime.hpp"
#include "base/saturating.hpp"
#include "base/time.hpp"

namespace corvalith::engine {

namespace {
// A wall-clock wait is checked again at least this often, so a clock set
// forward ends it soon after.
constexpr std::int64_t kLongestWallSleepMs = 60'000;
}  // namespace

std::int64_t SystemClock::now_unix_ms() const { return base::now_unix_ms(); }

std::int64_t SystemClock::steady_ms() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

async::Task<void> SystemClock::sleep_until_unix_ms(std::int64_t at) {
  for (;;) {
    // Saturates, so a time at the far end of the range can't overflow into the wrong sign.
    const std::int64_t left = base::sub_saturating(at, now_unix_ms());
    if (left <= 0) co_return;
    // A wait of 150 seconds sleeps 60, 60 and 30, reading the clock anew each time.
    auto sleep = async::sleep_for(std::chrono::milliseconds(std::min(left, kLongestWallSleepMs)));
    co_await std::move(sleep);
  }
}

// One sleep is enough here, since a steady clock can't be set.
async::Task<void> SystemClock::sleep_until_steady_ms(std::int64_t at) {
  const std::int64_t left = base::sub_saturating(at, steady_ms());
  if (left <= 0) co_return;
  auto sleep = async::sleep_for(std::chrono::milliseconds(left));
  co_await std::move(sleep);
}

}  // namespace corvalith::engine
