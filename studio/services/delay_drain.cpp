/*
 * Sends out the packets a stream delay still holds when a stream ends, then ends the output behind
 * it. finish_delay_tail starts a detached thread for the tail, and start_delay_end waits for that
 * tail before it closes the hub, signals the tasks and shuts the runtime down. Both sides share a
 * DelayDrain, whose lock guards its flags and byte count and whose condition wakes the sender and
 * the waiters. A global list lets the tails be cut short or reported; where both locks are needed,
 * the list's is taken first.
 */
#include "studio/services/delay_drain.hpp"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/async/thread_name.hpp"
#include "base/log.hpp"

namespace corvalith::studio {

namespace {

constexpr base::LogTarget kTarget{"corvalith::studio"};
// What the part's task may still send after the stream's end, and how long its stop may take.
constexpr auto kEndPause = std::chrono::milliseconds(300);
constexpr auto kStopLimit = std::chrono::milliseconds(5000);

// The tails being sent; entries whose holders are gone are pruned under the lock.
std::mutex g_drains_lock;
// Weak pointers, so being listed doesn't keep a finished drain alive.
std::vector<std::weak_ptr<DelayDrain>> g_drains;

void prune_locked() {
  std::erase_if(g_drains, [](const std::weak_ptr<DelayDrain>& d) { return d.expired(); });
}

void end_drain(DelayDrain& drain) {
  {
    std::lock_guard lock(drain.lock);
    drain.draining = false;
  }
  drain.wake.notify_all();
}

}  // namespace

void run_delay_drain(std::deque<HeldPacket> held, std::chrono::seconds delay, std::shared_ptr<DelayDrain> drain,
                     TailDelivery delivery) {
  while (!held.empty()) {
    const auto due = held.front().arrived + delay;
    {
      std::unique_lock lock(drain->lock);
      // A packet leaves at its arrival time plus the delay: one that came in at 12 s with a delay
      // of 20 s is due at 32 s. A stop wakes the wait early, and the packets left are dropped.
      drain->wake.wait_until(lock, due, [&] { return drain->stop || DelayClock::now() >= due; });
      if (drain->stop) break;
    }
    auto packet = std::move(held.front().packet);
    held.pop_front();
    const auto size = packet.data.size();
    // Called without the lock, so a slow delivery doesn't hold up a cut or a status query.
    delivery.deliver(std::move(packet));
    std::uint64_t bytes = 0;
    {
      std::lock_guard lock(drain->lock);
      // Limited to what is left, as the unsigned count would otherwise wrap around.
      drain->held_bytes -= std::min<std::uint64_t>(drain->held_bytes, size);
      bytes = drain->held_bytes;
    }
    if (delivery.held_bytes) delivery.held_bytes(bytes);
  }
  held.clear();
  end_drain(*drain);
  // The last hold of the hub may go with the delivery: the hub ends then.
  delivery = {};
}

void finish_delay_tail(std::deque<HeldPacket> held, std::chrono::seconds delay, TailDelivery delivery,
                       std::shared_ptr<DelayDrain> drain) {
  std::uint64_t bytes = 0;
  for (const auto& h : held) bytes += h.packet.data.size();
  {
    std::lock_guard lock(drain->lock);
    // With nothing held, or a cut already asked for, no thread starts and the tail is dropped.
    if (held.empty() || drain->stop) {
      drain->held_bytes = 0;
      if (delivery.held_bytes) delivery.held_bytes(0);
      return;
    }
    // Set before the thread exists, so that a start_delay_end following this call sees the tail
    // and waits for it.
    drain->draining = true;
    drain->due_last = held.back().arrived + delay;
    drain->held_bytes = bytes;
  }
  if (delivery.held_bytes) delivery.held_bytes(bytes);
  {
    std::lock_guard lock(g_drains_lock);
    prune_locked();
    g_drains.push_back(drain);
  }
  try {
    std::thread([held = std::move(held), delay, drain, delivery = std::move(delivery)]() mutable {
      async::name_current_thread("corvalith-delay-drain");
      run_delay_drain(std::move(held), delay, std::move(drain), std::move(delivery));
    }).detach();
  } catch (const std::system_error& e) {
    base::log_warn(kTarget, "the delayed stream's last seconds were dropped: its thread didn't start error={}",
                   e.what());
    // Without this, wait_until_drained would block for good on a tail that no thread is sending.
    end_drain(*drain);
  }
}

void cut_draining_delays() {
  std::lock_guard registry(g_drains_lock);
  prune_locked();
  for (const auto& entry : g_drains) {
    auto drain = entry.lock();
    if (!drain) continue;
    {
      std::lock_guard lock(drain->lock);
      drain->stop = true;
    }
    drain->wake.notify_all();
  }
}

void wait_until_drained(DelayDrain& drain) {
  std::unique_lock lock(drain.lock);
  drain.wake.wait(lock, [&] { return !drain.draining; });
}

void run_delay_end(DelayedPartEnd part, std::shared_ptr<DelayDrain> drain) {
  wait_until_drained(*drain);
  if (part.hub) {
    // The hub's stream ends before the tasks get their signal, and the pause between the two
    // leaves them time to send the rest.
    golive::hub_end_stream(*part.hub);
    part.hub.reset();
  }
  if (part.end_signal) {
    std::this_thread::sleep_for(kEndPause);
    part.end_signal->send(true);
    part.end_signal.reset();
  }
  if (part.runtime) {
    if (!part.task.wait_until_finished(kStopLimit)) {
      base::log_warn(kTarget, "a delayed output's tasks didn't stop within {} ms", kStopLimit.count());
    }
    // Goes ahead even when the tasks didn't finish within the limit.
    part.runtime->shutdown();
  }
}

void start_delay_end(DelayedPartEnd part, std::shared_ptr<DelayDrain> drain) {
  bool draining = false;
  {
    std::lock_guard lock(drain->lock);
    draining = drain->draining;
  }
  if (draining) {
    // Held through a shared pointer so that the part survives a failed thread start and can be
    // taken back below.
    auto shared = std::make_shared<DelayedPartEnd>(std::move(part));
    try {
      std::thread([shared, drain] {
        async::name_current_thread("corvalith-delay-end");
        run_delay_end(std::move(*shared), drain);
      }).detach();
      return;
    } catch (const std::system_error& e) {
      base::log_warn(kTarget, "the delayed stream's end couldn't be waited for error={}", e.what());
      part = std::move(*shared);
    }
  }
  // Runs on the caller's thread when no tail is pending; after a failed thread start it blocks for
  // the rest of the tail too.
  run_delay_end(std::move(part), std::move(drain));
}

std::optional<DrainingDelay> draining_delay_status() {
  std::lock_guard registry(g_drains_lock);
  for (const auto& entry : g_drains) {
    auto drain = entry.lock();
    if (!drain) continue;
    std::lock_guard lock(drain->lock);
    if (!drain->draining || drain->due_last == DelayClock::time_point{}) continue;
    // The last packet may be past its due time while it is still being sent, so the time left
    // stops at zero.
    const auto left = std::max(drain->due_last - DelayClock::now(), DelayClock::duration::zero());
    // Reports the first tail in the list that is still draining, with the bytes in millions:
    // 2,500,000 gives 2.5.
    return DrainingDelay{std::chrono::duration<double>(left).count(), static_cast<double>(drain->held_bytes) / 1e6};
  }
  return std::nullopt;
}

}  // namespace corvalith::studio
