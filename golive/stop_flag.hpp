// A task's stop flag: a watched boolean owned by whoever started the task. The
// task stops when the value is true, or when every sender has gone.
#pragma once

#include "base/async/task.hpp"
#include "base/async/watch.hpp"

namespace corvalith::golive {

using StopReceiver = async::WatchReceiver<bool>;

// Ends once the flag is true (tested at once, then after every change) or its
// owner is gone; changes to false are ignored.
async::Task<void> wait_for_stop(StopReceiver& stop);

}  // namespace corvalith::golive
