// A channel for exactly one value. The sender sends once or goes away unsent; the
// receiver waits for the value or learns that none will come.
//
//   auto [tx, rx] = oneshot<Answer>();
//   ...tx.send(answer)...                 // gives the value back when the receiver is gone
//   std::expected<Answer, Closed> got = co_await rx.recv();
#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/async/detail/park.hpp"
#include "base/async/task.hpp"

namespace corvalith::async {

namespace detail {
template <typename T>
struct OneShotState {
  std::mutex mutex;
  std::optional<T> value;
  bool sender_gone = false;
  bool receiver_gone = false;
  WaitList waiting;
};
}  // namespace detail

template <typename T>
class OneShotReceiver;
template <typename T>
class OneShotSender;
template <typename T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> oneshot();

template <typename T>
class OneShotSender {
 public:
  OneShotSender() = default;
  OneShotSender(OneShotSender&&) noexcept = default;
  OneShotSender& operator=(OneShotSender&& other) noexcept {
    if (this != &other) {
      drop();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~OneShotSender() { drop(); }

  // Delivers the value; when the receiver has gone, hands it back unsent.
  std::expected<void, T> send(T value) {
    auto state = std::move(state_);
    if (!state) return std::unexpected(std::move(value));
    detail::Wakeups wakeups;
    std::lock_guard lock(state->mutex);
    state->sender_gone = true;
    if (state->receiver_gone) return std::unexpected(std::move(value));
    state->value.emplace(std::move(value));
    detail::finish_all(state->waiting, detail::Wake::Granted, wakeups);
    return {};
  }

  // False once the receiver has gone (or after send).
  bool has_receiver() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return !state_->receiver_gone;
  }

 private:
  template <typename U>
  friend std::pair<OneShotSender<U>, OneShotReceiver<U>> oneshot();
  explicit OneShotSender(std::shared_ptr<detail::OneShotState<T>> s) : state_(std::move(s)) {}

  void drop() {
    auto state = std::move(state_);
    if (!state) return;
    detail::Wakeups wakeups;
    std::lock_guard lock(state->mutex);
    state->sender_gone = true;
    detail::finish_all(state->waiting, detail::Wake::Closed, wakeups);
  }

  std::shared_ptr<detail::OneShotState<T>> state_;
};

template <typename T>
class OneShotReceiver {
 public:
  OneShotReceiver() = default;
  OneShotReceiver(OneShotReceiver&&) noexcept = default;
  OneShotReceiver& operator=(OneShotReceiver&& other) noexcept {
    if (this != &other) {
      drop();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~OneShotReceiver() { drop(); }

  // The value, or Closed when the sender went away without sending. Call once.
  Task<std::expected<T, Closed>> recv() {
    auto state = state_;
    if (!state) co_return std::unexpected(Closed{});
    for (;;) {
      detail::WaitNode node;
      {
        std::lock_guard lock(state->mutex);
        if (state->value) {
          T value = std::move(*state->value);
          state->value.reset();
          co_return value;
        }
        if (state->sender_gone) co_return std::unexpected(Closed{});
        state->waiting.push_back(node);
      }
      co_await detail::park(state, state->mutex, state->waiting, node);
    }
  }

 private:
  template <typename U>
  friend std::pair<OneShotSender<U>, OneShotReceiver<U>> oneshot();
  explicit OneShotReceiver(std::shared_ptr<detail::OneShotState<T>> s) : state_(std::move(s)) {}

  void drop() {
    auto state = std::move(state_);
    if (!state) return;
    std::optional<T> unread;
    std::lock_guard lock(state->mutex);
    state->receiver_gone = true;
    unread = std::move(state->value);
    state->value.reset();
  }

  std::shared_ptr<detail::OneShotState<T>> state_;
};

template <typename T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> oneshot() {
  auto state = std::make_shared<detail::OneShotState<T>>();
  return {OneShotSender<T>(state), OneShotReceiver<T>(state)};
}

}  // namespace corvalith::async
