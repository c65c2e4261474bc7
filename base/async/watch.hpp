// A watched value: the latest value and a notification when it changes. Receivers see the
// value as it is when they look, not every intermediate one.
//
//   auto [tx, rx] = watch<int>(0);
//   tx.send(1);
//   while (co_await rx.changed()) { int now = rx.get(); ... }   // ends when senders are gone
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <utility>

#include "base/async/detail/park.hpp"
#include "base/async/task.hpp"

namespace corvalith::async {

namespace detail {
template <typename T>
struct WatchState {
  explicit WatchState(T initial) : value(std::move(initial)) {}

  std::mutex mutex;
  T value;
  std::uint64_t version = 0;
  std::size_t senders = 0;
  WaitList waiting;
};
}  // namespace detail

template <typename T>
class WatchSender;
template <typename T>
class WatchReceiver;
template <typename T>
std::pair<WatchSender<T>, WatchReceiver<T>> watch(T initial);

template <typename T>
class WatchReceiver {
 public:
  WatchReceiver() = default;

  // The latest value; counts it as seen.
  T get() {
    std::lock_guard lock(state_->mutex);
    seen_ = state_->version;
    return state_->value;
  }

  // Whether every sender is gone: the value will not change again.
  [[nodiscard]] bool closed() const {
    std::lock_guard lock(state_->mutex);
    return state_->senders == 0;
  }

  // Waits until a value newer than the last one seen was sent (at once when one already
  // was) and counts it as seen; Closed when no sender is left to change it.
  Task<std::expected<void, Closed>> changed() {
    auto state = state_;
    for (;;) {
      detail::WaitNode node;
      {
        std::lock_guard lock(state->mutex);
        if (state->version != seen_) {
          seen_ = state->version;
          co_return std::expected<void, Closed>{};
        }
        if (state->senders == 0) co_return std::unexpected(Closed{});
        state->waiting.push_back(node);
      }
      co_await detail::park(state, state->mutex, state->waiting, node);
    }
  }

 private:
  friend class WatchSender<T>;
  friend std::pair<WatchSender<T>, WatchReceiver<T>> watch<T>(T);
  WatchReceiver(std::shared_ptr<detail::WatchState<T>> s, std::uint64_t seen)
      : state_(std::move(s)), seen_(seen) {}

  std::shared_ptr<detail::WatchState<T>> state_;
  std::uint64_t seen_ = 0;
};

template <typename T>
class WatchSender {
 public:
  WatchSender() = default;
  WatchSender(const WatchSender& other) : state_(other.state_) { join(); }
  WatchSender(WatchSender&&) noexcept = default;
  WatchSender& operator=(WatchSender other) noexcept {
    leave();
    state_ = std::move(other.state_);
    return *this;
  }
  ~WatchSender() { leave(); }

  // Replaces the value and wakes every receiver waiting for a change.
  void send(T value) {
    T old = std::move(value);  // the replaced value is freed after the lock is released
    detail::Wakeups wakeups;
    std::lock_guard lock(state_->mutex);
    std::swap(state_->value, old);
    ++state_->version;
    detail::finish_all(state_->waiting, detail::Wake::Granted, wakeups);
  }

  // Changes the value in place under the watch's lock (keep `change` short: no waits, no
  // calls out) and wakes every receiver, also when nothing changed.
  template <typename F>
  void modify(F&& change) {
    detail::Wakeups wakeups;
    std::lock_guard lock(state_->mutex);
    std::forward<F>(change)(state_->value);
    ++state_->version;
    detail::finish_all(state_->waiting, detail::Wake::Granted, wakeups);
  }

  T get() const {
    std::lock_guard lock(state_->mutex);
    return state_->value;
  }

  // A receiver that has seen the current value.
  WatchReceiver<T> subscribe() const {
    std::lock_guard lock(state_->mutex);
    return WatchReceiver<T>(state_, state_->version);
  }

 private:
  friend std::pair<WatchSender<T>, WatchReceiver<T>> watch<T>(T);
  explicit WatchSender(std::shared_ptr<detail::WatchState<T>> s) : state_(std::move(s)) { join(); }

  void join() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    ++state_->senders;
  }

  void leave() {
    auto state = std::move(state_);
    if (!state) return;
    detail::Wakeups wakeups;
    std::lock_guard lock(state->mutex);
    if (--state->senders == 0) detail::finish_all(state->waiting, detail::Wake::Granted, wakeups);
  }

  std::shared_ptr<detail::WatchState<T>> state_;
};

template <typename T>
std::pair<WatchSender<T>, WatchReceiver<T>> watch(T initial) {
  auto state = std::make_shared<detail::WatchState<T>>(std::move(initial));
  WatchSender<T> sender(state);
  WatchReceiver<T> receiver(std::move(state), 0);
  return {std::move(sender), std::move(receiver)};
}

}  // namespace corvalith::async
