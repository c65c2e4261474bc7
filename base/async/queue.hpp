// A bounded first-in, first-out queue from many senders to one receiver.
//
//   auto [tx, rx] = bounded_queue<Event>(4096);
//   co_await tx.send(std::move(event));      // waits while full, fails once rx has closed
//   while (auto event = co_await rx.recv()) { ... }   // ends when every sender is gone
//
// Senders are copied to share the queue (each copy counts as a sender). While the queue is
// full, senders wait in the order they began to wait; a place freed by the receiver goes to
// the oldest waiting sender, so nobody overtakes it. Once the receiver is closed or gone,
// every send fails at once and hands its value back; values still queued when the receiver
// goes are dropped with it. A send never drops a value because the queue is full.
#pragma once

#include <cstddef>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/async/detail/park.hpp"
#include "base/async/task.hpp"

namespace corvalith::async {

// A send that failed because the receiver has gone; the value comes back.
template <typename T>
struct SendError {
  T value;
};

namespace detail {

template <typename T>
struct SendNode : WaitNode {
  std::optional<T> value;
};

template <typename T>
struct QueueState {
  explicit QueueState(std::size_t cap) : capacity(cap == 0 ? 1 : cap) {}

  std::mutex mutex;
  std::deque<T> items;
  std::size_t capacity;
  std::size_t senders = 0;
  bool open = true;
  WaitList waiting_senders;
  WaitList waiting_receiver;
};

}  // namespace detail

template <typename T>
class QueueSender;
template <typename T>
class QueueReceiver;
template <typename T>
std::pair<QueueSender<T>, QueueReceiver<T>> bounded_queue(std::size_t capacity);

template <typename T>
class QueueSender {
 public:
  QueueSender() = default;
  QueueSender(const QueueSender& other) : state_(other.state_) { join(); }
  QueueSender(QueueSender&& other) noexcept = default;
  QueueSender& operator=(QueueSender other) noexcept {
    leave();
    state_ = std::move(other.state_);
    return *this;
  }
  ~QueueSender() { leave(); }

  Task<std::expected<void, SendError<T>>> send(T value) {
    auto state = state_;
    if (!state) co_return std::unexpected(SendError<T>{std::move(value)});
    detail::SendNode<T> node;
    {
      detail::Wakeups wakeups;
      std::lock_guard lock(state->mutex);
      if (!state->open) co_return std::unexpected(SendError<T>{std::move(value)});
      if (state->waiting_senders.empty() && state->items.size() < state->capacity) {
        state->items.push_back(std::move(value));
        if (!state->waiting_receiver.empty()) {
          detail::finish_all(state->waiting_receiver, detail::Wake::Granted, wakeups);
        }
        co_return std::expected<void, SendError<T>>{};
      }
      node.value.emplace(std::move(value));
      state->waiting_senders.push_back(node);
    }
    // Granted: the receiver moved the value into the queue. Closed: it comes back.
    if (co_await detail::park(state, state->mutex, state->waiting_senders, node) ==
        detail::Wake::Closed) {
      co_return std::unexpected(SendError<T>{std::move(*node.value)});
    }
    co_return std::expected<void, SendError<T>>{};
  }

  // False once the receiver has closed the queue or gone.
  bool is_open() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->open;
  }

 private:
  friend std::pair<QueueSender<T>, QueueReceiver<T>> bounded_queue<T>(std::size_t);
  explicit QueueSender(std::shared_ptr<detail::QueueState<T>> s) : state_(std::move(s)) { join(); }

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
    if (--state->senders == 0) {
      detail::finish_all(state->waiting_receiver, detail::Wake::Granted, wakeups);
    }
  }

  std::shared_ptr<detail::QueueState<T>> state_;
};

template <typename T>
class QueueReceiver {
 public:
  QueueReceiver() = default;
  QueueReceiver(QueueReceiver&&) noexcept = default;
  QueueReceiver& operator=(QueueReceiver&& other) noexcept {
    if (this != &other) {
      drop();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~QueueReceiver() { drop(); }

  // The next value in queue order, or nothing once the queue is empty and every sender is
  // gone (or the queue was closed and has been drained). One receiving task at a time.
  Task<std::optional<T>> recv() {
    auto state = state_;
    if (!state) co_return std::nullopt;
    for (;;) {
      detail::WaitNode node;
      {
        detail::Wakeups wakeups;
        std::lock_guard lock(state->mutex);
        if (!state->items.empty()) {
          std::optional<T> value(std::move(state->items.front()));
          state->items.pop_front();
          if (!state->waiting_senders.empty()) {
            auto& sender = static_cast<detail::SendNode<T>&>(*state->waiting_senders.front());
            state->items.push_back(std::move(*sender.value));
            sender.value.reset();
            detail::finish(state->waiting_senders, sender, detail::Wake::Granted, wakeups);
          }
          co_return value;
        }
        if (state->senders == 0 || !state->open) co_return std::nullopt;
        state->waiting_receiver.push_back(node);
      }
      co_await detail::park(state, state->mutex, state->waiting_receiver, node);
    }
  }

  // Refuses further sends (waiting senders get their values back); what is queued can
  // still be received.
  void close() {
    if (!state_) return;
    detail::Wakeups wakeups;
    std::lock_guard lock(state_->mutex);
    state_->open = false;
    detail::finish_all(state_->waiting_senders, detail::Wake::Closed, wakeups);
  }

  std::size_t size() const {
    if (!state_) return 0;
    std::lock_guard lock(state_->mutex);
    return state_->items.size();
  }

 private:
  friend std::pair<QueueSender<T>, QueueReceiver<T>> bounded_queue<T>(std::size_t);
  explicit QueueReceiver(std::shared_ptr<detail::QueueState<T>> s) : state_(std::move(s)) {}

  void drop() {
    if (!state_) return;
    close();
    std::deque<T> unread;
    {
      std::lock_guard lock(state_->mutex);
      unread.swap(state_->items);
    }
    state_.reset();
  }

  std::shared_ptr<detail::QueueState<T>> state_;
};

// `capacity` places (at least one).
template <typename T>
std::pair<QueueSender<T>, QueueReceiver<T>> bounded_queue(std::size_t capacity) {
  auto state = std::make_shared<detail::QueueState<T>>(capacity);
  return {QueueSender<T>(state), QueueReceiver<T>(std::move(state))};
}

}  // namespace corvalith::async
