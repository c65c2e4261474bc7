// The checklist's replay buffer and disk rows, both read from the producer's
// statistics.
#pragma once

#include "base/async/task.hpp"
#include "show/preflight/preflight_checklist.hpp"

namespace corvalith::show {

// Only with a producer and the show's replay buffer on.
[[nodiscard]] async::Task<void> add_replay_row(PreflightRun& run);
// Always: without a producer the free space is unknown.
[[nodiscard]] async::Task<void> add_disk_row(PreflightRun& run);

}  // namespace corvalith::show
