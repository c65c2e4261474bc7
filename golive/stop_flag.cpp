/*
 * Suspends a task until its stop flag is true or has no sender left.
 */
#include "golive/stop_flag.hpp"

namespace corvalith::golive {

async::Task<void> wait_for_stop(StopReceiver& stop) {
  if (stop.get()) co_return;
  for (;;) {
    auto changed = co_await stop.changed();
    if (!changed || stop.get()) co_return;
  }
}

}  // namespace corvalith::golive
