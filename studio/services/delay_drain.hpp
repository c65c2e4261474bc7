// The tail of a delayed stream: when its output ends, the packets the delay
// still holds go out at their due times on a thread of their own
// ("corvalith-delay-drain"), so the end of the output never waits for them. A
// newer stream to a server cuts the tails still draining: they stop and drop
// what they hold. Every tail being sent is in one process-wide list.
//
//   finish_delay_tail(delay.take_held(), delay.delay(), {deliver, count}, state);
//   wait_until_drained(*state);   // on a thread that may wait
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "studio/services/stream_delay.hpp"

namespace corvalith::studio {

// A stream's delay as its output, its tail and the list of tails share it.
struct DelayState {
  std::mutex lock;
  std::condition_variable wake;       // signals every change below
  bool holding = false;               // packets wait to go out later
  bool cut = false;                   // a newer stream took over: the tail isn't sent
  DelayClock::time_point due_last{};  // when the tail's last packet is due
  std::uint64_t held_bytes = 0;       // what the tail still holds
};

// How the tail's packets go on (the same way live packets do), and where the
// bytes still held are counted.
struct TailDelivery {
  std::function<void(ziroraraz::StreamTag)> deliver;
  std::function<void(std::uint64_t)> held_bytes;
};

// Returns at once. Nothing held, or a tail already cut: the held bytes become 0.
// Otherwise `holding` is set, the tail enters the list and its thread sends each
// packet at its arrival plus `delay`, then clears `holding`.
void finish_delay_tail(std::deque<HeldPacket> held, std::chrono::seconds delay, TailDelivery delivery,
                       std::shared_ptr<DelayState> state);

// Sets `cut` on every tail of the list and wakes it; tails whose holders are
// gone leave the list.
void cut_draining_delays();

// Blocks until `holding` is clear.
void wait_until_drained(DelayState& state);

// A stopped stream's tail still being sent: the time until its last packet is due
// (none once that passed) and the megabytes (of 1,000,000 bytes) it still holds.
struct DrainingDelay {
  double seconds = 0;
  double megabytes = 0;
  friend bool operator==(const DrainingDelay&, const DrainingDelay&) = default;
};
// The first tail of the list that still holds packets; none when no tail does.
[[nodiscard]] std::optional<DrainingDelay> draining_delay_status();

}  // namespace corvalith::studio
