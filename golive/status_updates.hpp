// The changes a destination's task makes to its watched status: a new state,
// the once-a-second send-rate refresh, and the wait before its next try.
#pragma once

#include <chrono>
#include <cstdint>

#include "base/async/watch.hpp"
#include "golive/destination_status.hpp"

namespace corvalith::golive {

using StatusWriter = async::WatchSender<DestinationStatus>;
using StatusReader = async::WatchReceiver<DestinationStatus>;

// A fresh status (waiting, since now) and its first reader.
[[nodiscard]] std::pair<StatusWriter, StatusReader> new_destination_status();

// A state equal to the current one changes nothing, but the readers still wake.
// Otherwise `since_ms` becomes now and `kbps` 0.
void update_destination_status(StatusWriter& status, DestinationState new_state);

// What the sending task kept at its last refresh.
struct SendMeter {
  std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
  std::uint64_t bytes = 0;
};

// At most once a second: the rate over the time since the meter's last refresh.
void refresh_destination_stats(StatusWriter& status, SendMeter& meter, std::uint64_t bytes_now);

struct RetryPolicy {
  std::chrono::nanoseconds first_wait{std::chrono::seconds(1)};
  std::chrono::nanoseconds longest_wait{std::chrono::seconds(30)};
};

// first_wait × 2^min(attempt − 1, 8), at most longest_wait, times a uniform
// factor in [0.8, 1.2).
[[nodiscard]] std::chrono::nanoseconds retry_delay(std::uint32_t attempt, const RetryPolicy& policy);

// Unix milliseconds now; 0 before 1970.
[[nodiscard]] std::uint64_t unix_ms_now();

}  // namespace corvalith::golive
