/*
 * Watches two places from one detached thread by handing each a small task that stores the current
 * time, then comparing those times with its own clock. The thread and the tasks share one
 * WatchdogState. The loop ends when the window's thread no longer takes tasks.
 */
#include "apps/desktop/start/liveness_watchdog.hpp"

#include <pthread.h>

#include <thread>

#include "base/log.hpp"

namespace corvalith::desktop {

namespace {

constexpr base::LogTarget kLog{"corvalith"};

// Held by shared_ptr in the thread and in each beat, so a beat that runs after the thread has
// ended still writes to living memory.
struct WatchdogState {
  std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
  Heartbeat window{"the window's thread"};
  Heartbeat workers{"the async workers"};

  std::uint64_t elapsed_ms() const {
    const auto d = std::chrono::steady_clock::now() - origin;
    return d.count() < 0 ? 0 : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  }
};

}  // namespace

void Heartbeat::check(std::uint64_t now_ms) {
  const std::uint64_t last = last_ms.load(std::memory_order_relaxed);
  // A beat can land after the caller read its clock; age 0 then keeps the unsigned subtraction
  // from wrapping to a huge number.
  const std::uint64_t age = now_ms > last ? now_ms - last : 0;
  if (age <= kStallAfterMs) {
    if (stalled_) {
      stalled_ = false;
      base::log_info(kLog, "{}: running again", name_);
    }
  } else if (!stalled_) {
    stalled_ = true;
    base::log_warn(kLog, "nothing ran on {} for a while seconds={}", name_, age / 1000);
  }
}

bool start_liveness_watchdog(WatchdogHooks hooks) {
  try {
    auto state = std::make_shared<WatchdogState>();
    std::thread([state, hooks = std::move(hooks)] {
      pthread_setname_np(pthread_self(), "corvalith-liveness");
      for (;;) {
        std::this_thread::sleep_for(kHeartbeatEvery);
        if (!hooks.post_to_window([state] { state->window.last_ms.store(state->elapsed_ms()); })) return;
        hooks.spawn_on_runtime([state] { state->workers.last_ms.store(state->elapsed_ms()); });
        // The beats just handed over may not have run yet, so a healthy place commonly shows the
        // age of the previous round, about 2,000 ms, well under the 5,000 ms limit.
        const std::uint64_t now = state->elapsed_ms();
        state->window.check(now);
        state->workers.check(now);
      }
    }).detach();
    return true;
  } catch (const std::exception& e) {
    base::log_warn(kLog, "the thread that watches for stalls didn't start error={}", e.what());
    return false;
  }
}

}  // namespace corvalith::desktop
