// The tail of a delayed stream: when its output ends, the packets the delay
// still holds go out at their due times on a thread of their own
// ("corvalith-delay-drain"), so the end of the output never waits for them. A
// newer stream to a server stops the tails still draining: they drop what they
// hold. Every tail being sent is in one process-wide list. The output's own end
// (its hub's stream, its end signal, its runtime) waits for the tail on another
// thread ("corvalith-delay-end").
//
//   finish_delay_tail(delay.take_held(), delay.delay(), {deliver, count}, drain);
//   start_delay_end({.hub = hub, .runtime = std::move(runtime)}, drain);
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/async/runtime.hpp"
#include "base/async/watch.hpp"
#include "golive/hub/media_hub.hpp"
#include "studio/services/stream_delay.hpp"

namespace corvalith::studio {

// A stream's delay as its output, its tail and the list of tails share it.
struct DelayDrain {
  std::mutex lock;
  std::condition_variable wake;       // signals every change below
  bool draining = false;              // a tail's packets wait to go out later
  bool stop = false;                  // a newer stream took over: the tail isn't sent
  DelayClock::time_point due_last{};  // when the tail's last packet is due
  std::uint64_t held_bytes = 0;       // what the tail still holds
};

// How the tail's packets go on (the same way live packets do), and where the
// bytes still held are counted. The last hold of the output's hub goes with it.
struct TailDelivery {
  std::function<void(ziroraraz::StreamTag)> deliver;
  std::function<void(std::uint64_t)> held_bytes;
};

// Returns at once. Nothing held, or a tail already stopped: the held bytes become
// 0. Otherwise `draining` is set, the tail enters the list and its thread runs
// `run_delay_drain`.
void finish_delay_tail(std::deque<HeldPacket> held, std::chrono::seconds delay, TailDelivery delivery,
                       std::shared_ptr<DelayDrain> drain);

// The drain thread's body: each packet at its arrival plus `delay`, in order, until
// the last or `stop`; a stopped tail drops the rest (their bytes stay counted).
// Then `draining` clears and every waiter wakes.
void run_delay_drain(std::deque<HeldPacket> held, std::chrono::seconds delay, std::shared_ptr<DelayDrain> drain,
                     TailDelivery delivery);

// Sets `stop` on every tail of the list and wakes it; tails whose holders are
// gone leave the list.
void cut_draining_delays();

// Blocks until `draining` is clear.
void wait_until_drained(DelayDrain& drain);

// What a delayed output ends once its tail has gone out; each part optional.
struct DelayedPartEnd {
  std::unique_ptr<async::Runtime> runtime;
  std::shared_ptr<golive::MediaHub> hub;
  std::optional<async::WatchSender<bool>> end_signal;  // raised for the part's watchers
  async::AbortHandle task;                             // the runtime's task its shutdown waits for
};

// The end thread's body: waits for the drain without a limit, ends the hub's
// stream and lets the hub go, raises the end signal 300 ms later, then shuts the
// runtime down, giving its task 5 s.
void run_delay_end(DelayedPartEnd part, std::shared_ptr<DelayDrain> drain);

// Runs `run_delay_end` on "corvalith-delay-end" while the tail drains, else here.
void start_delay_end(DelayedPartEnd part, std::shared_ptr<DelayDrain> drain);

// A stopped stream's tail still being sent: the time until its last packet is due
// (none once that passed) and the megabytes (of 1,000,000 bytes) it still holds.
struct DrainingDelay {
  double seconds = 0;
  double megabytes = 0;
  friend bool operator==(const DrainingDelay&, const DrainingDelay&) = default;
};
// The first tail of the list that still drains; none when no tail does.
[[nodiscard]] std::optional<DrainingDelay> draining_delay_status();

}  // namespace corvalith::studio
