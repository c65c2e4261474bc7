/*
 * Keeps a destination's published status up to date and works out how long to wait before a retry.
 * State changes and send statistics are both written through the watch's modify, so a reader sees
 * related fields change together. The rate is measured between refreshes with a meter that the
 * caller keeps.
 */
#include "golive/status_updates.hpp"

#include <algorithm>
#include <limits>
#include <random>

namespace corvalith::golive {

std::uint64_t unix_ms_now() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // A system clock set before 1970 gives a negative count, which would turn into a huge unsigned
  // number.
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::pair<StatusWriter, StatusReader> new_destination_status() {
  DestinationStatus s;
  s.since_ms = unix_ms_now();
  return async::watch<DestinationStatus>(std::move(s));
}

void update_destination_status(StatusWriter& status, DestinationState new_state) {
  DestinationState replaced;  // the old state is freed after the watch's lock is released
  const std::uint64_t now = unix_ms_now();
  status.modify([&](DestinationStatus& s) {
    // Repeating the current state keeps since_ms and the rate, so the time marks when the state
    // was entered.
    if (s.state == new_state) return;
    replaced = std::exchange(s.state, std::move(new_state));
    s.since_ms = now;
    s.kbps = 0;
  });
}

void refresh_destination_stats(StatusWriter& status, SendMeter& meter, std::uint64_t bytes_now) {
  const auto now = std::chrono::steady_clock::now();
  const double elapsed = now > meter.at ? std::chrono::duration<double>(now - meter.at).count() : 0.0;
  // Returns without touching the meter, so short intervals add up until a full second is covered.
  if (elapsed < 1.0) return;
  // A counter that went back, as after a restart, adds nothing instead of wrapping around.
  const std::uint64_t delta = bytes_now > meter.bytes ? bytes_now - meter.bytes : 0;
  // Kilobits per second: 250,000 bytes over 2 s give 1,000.
  const double rate = (static_cast<double>(delta) * 8.0 / 1000.0) / elapsed;
  const auto kbps = static_cast<std::uint32_t>(
      std::clamp(rate, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
  status.modify([&](DestinationStatus& s) {
    s.kbps = kbps;
    s.sent_bytes += delta;
  });
  meter.at = std::chrono::steady_clock::now();
  meter.bytes = bytes_now;
}

std::chrono::nanoseconds retry_delay(std::uint32_t attempt, const RetryPolicy& policy) {
  using std::chrono::nanoseconds;
  // Attempts 0 and 1 both wait the base time, and doubling stops at 256 times. With a first wait
  // of 1 s, attempt 4 gives 8 s before the cap.
  const std::uint32_t shift = std::min<std::uint32_t>(attempt == 0 ? 0 : attempt - 1, 8);
  const std::int64_t first = std::max<std::int64_t>(policy.first_wait.count(), 0);
  const std::int64_t factor = std::int64_t{1} << shift;
  // Checked by division first, since the multiplication itself could overflow.
  const std::int64_t wait_ns = first > std::numeric_limits<std::int64_t>::max() / factor
                                   ? std::numeric_limits<std::int64_t>::max()
                                   : first * factor;
  const std::int64_t capped = std::min(wait_ns, std::max<std::int64_t>(policy.longest_wait.count(), 0));
  thread_local std::minstd_rand generator{std::random_device{}()};
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  // Drawn again if rounding yields exactly 1.0, which some library implementations can do.
  double x = uniform(generator);
  while (x >= 1.0) x = uniform(generator);
  // Spreads the wait between 0.8 and 1.2 times, so that destinations failing together don't all
  // retry at once. It applies after the cap, so a wait can exceed longest_wait by up to a fifth.
  const double seconds = static_cast<double>(capped) / 1e9 * (0.8 + 0.4 * x);
  return nanoseconds(static_cast<std::int64_t>(std::llround(seconds * 1e9)));
}

}  // namespace corvalith::golive
