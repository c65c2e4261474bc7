// A wake-up signal for one waiter. `raise` wakes the oldest waiting task; with nobody
// waiting it leaves one stored wake-up for the next `wait`, so several raises while the
// waiter is busy count as one.
//
//   Notify wake;                          // shared with the raisers
//   for (;;) { co_await wake.wait(); ...drain the work... }
#pragma once

#include <memory>

#include "base/async/task.hpp"

namespace corvalith::async {

namespace detail {
struct NotifyState;
}

class Notify {
 public:
  Notify();
  Notify(const Notify&) = delete;
  Notify& operator=(const Notify&) = delete;
  ~Notify();

  // Safe from any thread, also outside the runtime.
  void raise();
  Task<void> wait();

 private:
  std::shared_ptr<detail::NotifyState> state_;
};

}  // namespace corvalith::async
