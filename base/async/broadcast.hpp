// A broadcast channel: every receiver gets every value sent after it subscribed, in send
// order. Values are shared by reference (`std::shared_ptr<const T>`), built once whatever
// the number of receivers. The channel holds the latest `capacity` values; a send never
// waits. A receiver that falls more than `capacity` values behind is told, on its next
// receive, how many it skipped (Lagged) and then goes on from the oldest value still held.
// A value sent while nobody is subscribed is dropped.
//
//   Broadcast<std::string> live_bus{1024};
//   auto rx = live_bus.subscribe();
//   live_bus.send(std::make_shared<const std::string>(frame));
//   auto got = co_await rx.recv();   // shared_ptr<const std::string>, or Lagged / Closed
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>
#include <vector>

#include "base/async/detail/park.hpp"
#include "base/async/task.hpp"

namespace corvalith::async {

struct Lagged {
  std::uint64_t skipped = 0;
  friend bool operator==(Lagged, Lagged) = default;
};

// Closed: the Broadcast is gone and everything it sent has been received.
using BroadcastError = std::variant<Lagged, Closed>;

namespace detail {

template <typename T>
struct BroadcastState {
  struct Slot {
    std::shared_ptr<const T> value;
    std::size_t unread = 0;  // receivers that still have to take it
  };

  explicit BroadcastState(std::size_t cap) : slots(cap == 0 ? 1 : cap) {}

  std::uint64_t oldest() const { return sent > slots.size() ? sent - slots.size() : 0; }
  Slot& slot(std::uint64_t position) { return slots[position % slots.size()]; }

  // With the mutex held: one receiver is done with the value at `position`.
  void taken(std::uint64_t position, std::shared_ptr<const T>& release) {
    Slot& s = slot(position);
    if (s.unread > 0 && --s.unread == 0) release = std::move(s.value);
  }

  std::mutex mutex;
  std::vector<Slot> slots;
  std::uint64_t sent = 0;  // position of the next value
  std::size_t receivers = 0;
  bool closed = false;
  WaitList waiting;
};

}  // namespace detail

template <typename T>
class BroadcastReceiver {
 public:
  BroadcastReceiver() = default;
  BroadcastReceiver(BroadcastReceiver&& other) noexcept
      : state_(std::move(other.state_)), next_(other.next_) {}
  BroadcastReceiver& operator=(BroadcastReceiver&& other) noexcept {
    if (this != &other) {
      drop();
      state_ = std::move(other.state_);
      next_ = other.next_;
    }
    return *this;
  }
  ~BroadcastReceiver() { drop(); }

  // How many values were sent that this receiver has not taken yet (lost ones included).
  std::uint64_t pending() const {
    if (!state_) return 0;
    std::lock_guard lock(state_->mutex);
    return state_->sent - next_;
  }

  // Whether a value sent after the ones this receiver has taken, and still held,
  // satisfies `pred`. `pred` runs under the channel's lock: keep it short.
  template <typename Pred>
  bool holds_waiting(Pred pred) const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    for (std::uint64_t p = std::max(next_, state_->oldest()); p < state_->sent; ++p) {
      if (pred(*state_->slot(p).value)) return true;
    }
    return false;
  }

  // The next value; Lagged once after falling behind; Closed at the end. One receiving task
  // at a time.
  Task<std::expected<std::shared_ptr<const T>, BroadcastError>> recv() {
    auto state = state_;
    if (!state) co_return std::unexpected(BroadcastError(Closed{}));
    for (;;) {
      detail::WaitNode node;
      {
        std::shared_ptr<const T> release;  // freed after the lock is released
        std::lock_guard lock(state->mutex);
        const std::uint64_t oldest = state->oldest();
        if (next_ < oldest) {
          const std::uint64_t skipped = oldest - next_;
          next_ = oldest;
          co_return std::unexpected(BroadcastError(Lagged{skipped}));
        }
        if (next_ < state->sent) {
          std::shared_ptr<const T> value = state->slot(next_).value;
          state->taken(next_, release);
          ++next_;
          co_return value;
        }
        if (state->closed) co_return std::unexpected(BroadcastError(Closed{}));
        state->waiting.push_back(node);
      }
      co_await detail::park(state, state->mutex, state->waiting, node);
    }
  }

 private:
  template <typename U>
  friend class Broadcast;
  BroadcastReceiver(std::shared_ptr<detail::BroadcastState<T>> s, std::uint64_t next)
      : state_(std::move(s)), next_(next) {}

  void drop() {
    auto state = std::move(state_);
    if (!state) return;
    std::vector<std::shared_ptr<const T>> released;
    std::lock_guard lock(state->mutex);
    --state->receivers;
    for (std::uint64_t p = std::max(next_, state->oldest()); p < state->sent; ++p) {
      std::shared_ptr<const T> release;
      state->taken(p, release);
      if (release) released.push_back(std::move(release));
    }
  }

  std::shared_ptr<detail::BroadcastState<T>> state_;
  std::uint64_t next_ = 0;
};

template <typename T>
class Broadcast {
 public:
  explicit Broadcast(std::size_t capacity)
      : state_(std::make_shared<detail::BroadcastState<T>>(capacity)) {}
  Broadcast(const Broadcast&) = delete;
  Broadcast& operator=(const Broadcast&) = delete;
  ~Broadcast() { close(); }

  // Ends the broadcast before it goes: every receiver gets Closed once it has
  // read what was sent, waiting ones at once.
  void close() {
    detail::Wakeups wakeups;
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    detail::finish_all(state_->waiting, detail::Wake::Granted, wakeups);
  }

  // Sends to every current receiver and answers how many there are (0: dropped). Never waits.
  std::size_t send(std::shared_ptr<const T> value) {
    std::shared_ptr<const T> overwritten;  // freed after the lock is released
    detail::Wakeups wakeups;
    std::lock_guard lock(state_->mutex);
    if (state_->receivers == 0) return 0;
    auto& slot = state_->slot(state_->sent);
    overwritten = std::exchange(slot.value, std::move(value));
    slot.unread = state_->receivers;
    ++state_->sent;
    detail::finish_all(state_->waiting, detail::Wake::Granted, wakeups);
    return state_->receivers;
  }

  std::size_t send(T value) { return send(std::make_shared<const T>(std::move(value))); }

  // A receiver of the values sent from now on.
  BroadcastReceiver<T> subscribe() {
    std::lock_guard lock(state_->mutex);
    ++state_->receivers;
    return BroadcastReceiver<T>(state_, state_->sent);
  }

  std::size_t receiver_count() const {
    std::lock_guard lock(state_->mutex);
    return state_->receivers;
  }

 private:
  std::shared_ptr<detail::BroadcastState<T>> state_;
};

}  // namespace corvalith::async
