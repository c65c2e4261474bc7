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

// The tails being sent; entries whose holders are gone are pruned under the lock.
std::mutex g_drains_lock;
std::vector<std::weak_ptr<DelayState>> g_drains;

void prune_locked() {
  std::erase_if(g_drains, [](const std::weak_ptr<DelayState>& d) { return d.expired(); });
}

void end_tail(DelayState& state) {
  {
    std::lock_guard lock(state.lock);
    state.holding = false;
    state.held_bytes = 0;
  }
  state.wake.notify_all();
}

void run_delay_drain(std::deque<HeldPacket> held, std::chrono::seconds delay, TailDelivery delivery,
                     std::shared_ptr<DelayState> state, std::uint64_t bytes) {
  async::name_current_thread("corvalith-delay-drain");
  while (!held.empty()) {
    const auto due = held.front().arrived + delay;
    {
      std::unique_lock lock(state->lock);
      state->wake.wait_until(lock, due, [&] { return state->cut || DelayClock::now() >= due; });
      if (state->cut) break;
    }
    auto packet = std::move(held.front().packet);
    held.pop_front();
    bytes -= std::min<std::uint64_t>(bytes, packet.data.size());
    {
      std::lock_guard lock(state->lock);
      state->held_bytes = bytes;
    }
    delivery.deliver(std::move(packet));
    if (delivery.held_bytes) delivery.held_bytes(bytes);
  }
  held.clear();
  end_tail(*state);
  // The last hold of the hub may go with the delivery: the hub ends then.
  delivery = {};
}

}  // namespace

void finish_delay_tail(std::deque<HeldPacket> held, std::chrono::seconds delay, TailDelivery delivery,
                       std::shared_ptr<DelayState> state) {
  std::uint64_t bytes = 0;
  for (const auto& h : held) bytes += h.packet.data.size();
  {
    std::lock_guard lock(state->lock);
    if (held.empty() || state->cut) {
      if (delivery.held_bytes) delivery.held_bytes(0);
      return;
    }
    state->holding = true;
    state->due_last = held.back().arrived + delay;
    state->held_bytes = bytes;
  }
  if (delivery.held_bytes) delivery.held_bytes(bytes);
  {
    std::lock_guard lock(g_drains_lock);
    prune_locked();
    g_drains.push_back(state);
  }
  try {
    std::thread(run_delay_drain, std::move(held), delay, std::move(delivery), state, bytes).detach();
  } catch (const std::system_error& e) {
    base::log_warn(kTarget, "the delayed stream's last seconds were dropped: its thread didn't start error={}",
                   e.what());
    end_tail(*state);
  }
}

void cut_draining_delays() {
  std::lock_guard registry(g_drains_lock);
  prune_locked();
  for (const auto& entry : g_drains) {
    auto state = entry.lock();
    if (!state) continue;
    {
      std::lock_guard lock(state->lock);
      state->cut = true;
    }
    state->wake.notify_all();
  }
}

void wait_until_drained(DelayState& state) {
  std::unique_lock lock(state.lock);
  state.wake.wait(lock, [&] { return !state.holding; });
}

std::optional<DrainingDelay> draining_delay_status() {
  std::lock_guard registry(g_drains_lock);
  for (const auto& entry : g_drains) {
    auto state = entry.lock();
    if (!state) continue;
    std::lock_guard lock(state->lock);
    if (!state->holding || state->due_last == DelayClock::time_point{}) continue;
    const auto left = std::max(state->due_last - DelayClock::now(), DelayClock::duration::zero());
    return DrainingDelay{std::chrono::duration<double>(left).count(), static_cast<double>(state->held_bytes) / 1e6};
  }
  return std::nullopt;
}

}  // namespace corvalith::studio
