// The engine's one show state: the current or last show session and the
// controls with which the show's start, countdown, zero moment, ending and
// delayed stop coordinate. The show lock is held only to read or change
// fields and copy the session, never across a wait; the show signal wakes the
// show timer, keeping one wake-up when nobody waits.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include "base/async/notify.hpp"
#include "base/async/runtime.hpp"
#include "core/show/show_session.hpp"

namespace corvalith::engine {

struct ShowCountdown {
  std::chrono::milliseconds remaining{0};
  std::int64_t last_tick = 0;  // steady ms of the start or of the timer's last count
  bool operator==(const ShowCountdown&) const = default;
};

struct ShowState {
  core::ShowStage stage = core::ShowStage::Idle;
  std::optional<core::ShowSession> session;
  std::optional<ShowCountdown> countdown;
  std::optional<std::uint64_t> at_zero_token;  // the generation the running zero moment took
  std::uint64_t generation = 0;                // raised by every operation that takes the show over
  std::uint64_t stream_start_seq = 0;
  std::uint64_t golive_generation = 0;
  std::optional<async::AbortHandle> stop_task;  // the delayed stream stop, while it may still be called off
  bool ending = false;
  bool stop_pending = false;
  bool went_live = false;
};

// Calls off the waiting delayed stop, if any (a stop that has begun has taken
// its handle out already).
inline void cancel_stop_task(ShowState& state) {
  if (state.stop_task) state.stop_task->abort();
  state.stop_task.reset();
}

class ShowControl {
 public:
  // `f` reads or changes the state under the show lock; it must not wait.
  template <class F>
  auto with(F&& f) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(state_);
  }
  [[nodiscard]] async::Notify& signal() { return signal_; }

 private:
  std::mutex mutex_;
  ShowState state_;
  async::Notify signal_;
};

}  // namespace corvalith::engine
