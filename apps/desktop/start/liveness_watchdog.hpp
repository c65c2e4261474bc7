// The liveness watchdog: a plain thread ("corvalith-liveness") that every 2 s
// hands the window's thread and the asynchronous workers a heartbeat task and
// logs when one of them hasn't run one for more than 5 s, and again once it
// runs again. It only reports; it never interrupts anything.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace corvalith::desktop {

inline constexpr std::chrono::milliseconds kHeartbeatEvery{2000};
inline constexpr std::uint64_t kStallAfterMs = 5000;

// One watched place: its name and whether it is reported as stalled.
class Heartbeat {
 public:
  explicit Heartbeat(std::string_view name) : name_(name) {}
  // Milliseconds since the watchdog's origin, as the heartbeat task stores it.
  std::atomic<std::uint64_t> last_ms{0};
  // Logs the change of state, if any, at `now_ms`.
  void check(std::uint64_t now_ms);
  [[nodiscard]] bool stalled() const { return stalled_; }

 private:
  std::string_view name_;
  bool stalled_ = false;
};

struct WatchdogHooks {
  // Posts `beat` to the window's thread; false when that is no longer possible.
  std::function<bool(std::function<void()> beat)> post_to_window;
  std::function<void(std::function<void()> beat)> spawn_on_runtime;
};

// Starts the thread; false (and the warning) when it couldn't be started.
bool start_liveness_watchdog(WatchdogHooks hooks);

}  // namespace corvalith::desktop
