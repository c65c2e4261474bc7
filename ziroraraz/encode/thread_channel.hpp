// A channel between threads, bounded or unbounded, from any number of senders to one
// receiver. Senders are copied to share it; once every sender is gone the receiver
// takes what is left and then sees the end. Once the receiver is gone every send
// fails and hands its value back. Waits are plain blocking waits (with deadlines
// where the caller needs them): the encoders' pipe threads, the sound encoder's
// thread and the output workers talk through these.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace corvalith::ziroraraz {

enum class ChannelStatus : std::uint8_t { Ok, Full, Empty, Timeout, Closed };

namespace detail {
template <typename T>
struct ChannelCore {
  std::mutex lock;
  std::condition_variable readable;
  std::condition_variable writable;
  std::deque<T> items;
  std::size_t capacity = 0;  // 0: unbounded
  std::size_t senders = 0;
  bool receiver_alive = true;

  bool full() const { return capacity != 0 && items.size() >= capacity; }
};
}  // namespace detail

template <typename T>
class ChannelSender {
 public:
  ChannelSender() = default;
  explicit ChannelSender(std::shared_ptr<detail::ChannelCore<T>> core) : core_(std::move(core)) {
    std::lock_guard g(core_->lock);
    ++core_->senders;
  }
  ChannelSender(const ChannelSender& o) : ChannelSender(o.core_) {}
  ChannelSender(ChannelSender&& o) noexcept : core_(std::move(o.core_)) {}
  ChannelSender& operator=(ChannelSender o) noexcept {
    std::swap(core_, o.core_);
    return *this;
  }
  ~ChannelSender() { reset(); }

  [[nodiscard]] explicit operator bool() const { return core_ != nullptr; }
  void reset() {
    if (!core_) return;
    {
      std::lock_guard g(core_->lock);
      --core_->senders;
    }
    core_->readable.notify_all();
    core_.reset();
  }

  // Waits while full. Closed: the value is handed back in `value`.
  ChannelStatus send(T& value) {
    std::unique_lock g(core_->lock);
    core_->writable.wait(g, [&] { return !core_->receiver_alive || !core_->full(); });
    if (!core_->receiver_alive) return ChannelStatus::Closed;
    core_->items.push_back(std::move(value));
    g.unlock();
    core_->readable.notify_one();
    return ChannelStatus::Ok;
  }
  // Never waits: Ok, Full or Closed (the value stays with the caller unless Ok).
  ChannelStatus try_send(T& value) {
    std::unique_lock g(core_->lock);
    if (!core_->receiver_alive) return ChannelStatus::Closed;
    if (core_->full()) return ChannelStatus::Full;
    core_->items.push_back(std::move(value));
    g.unlock();
    core_->readable.notify_one();
    return ChannelStatus::Ok;
  }
  ChannelStatus send(T&& value) { return send(value); }
  ChannelStatus try_send(T&& value) { return try_send(value); }

  [[nodiscard]] bool receiver_gone() const {
    std::lock_guard g(core_->lock);
    return !core_->receiver_alive;
  }

 private:
  std::shared_ptr<detail::ChannelCore<T>> core_;
};

template <typename T>
class ChannelReceiver {
 public:
  ChannelReceiver() = default;
  explicit ChannelReceiver(std::shared_ptr<detail::ChannelCore<T>> core) : core_(std::move(core)) {}
  ChannelReceiver(ChannelReceiver&&) noexcept = default;
  ChannelReceiver& operator=(ChannelReceiver&& o) noexcept {
    if (this != &o) {
      close();
      core_ = std::move(o.core_);
    }
    return *this;
  }
  ChannelReceiver(const ChannelReceiver&) = delete;
  ChannelReceiver& operator=(const ChannelReceiver&) = delete;
  ~ChannelReceiver() { close(); }

  [[nodiscard]] explicit operator bool() const { return core_ != nullptr; }

  // Drops what is queued and fails every later send.
  void close() {
    if (!core_) return;
    std::deque<T> dropped;
    {
      std::lock_guard g(core_->lock);
      core_->receiver_alive = false;
      dropped.swap(core_->items);
    }
    core_->writable.notify_all();
    core_.reset();
  }

  // Waits for a value; nothing once every sender is gone and the queue is empty.
  std::optional<T> recv() {
    std::unique_lock g(core_->lock);
    core_->readable.wait(g, [&] { return !core_->items.empty() || core_->senders == 0; });
    return take(g);
  }
  // Ok with `out` set, Timeout, or Closed (every sender gone, nothing left).
  template <typename Clock, typename Duration>
  ChannelStatus recv_until(const std::chrono::time_point<Clock, Duration>& deadline, std::optional<T>& out) {
    std::unique_lock g(core_->lock);
    const bool ready =
        core_->readable.wait_until(g, deadline, [&] { return !core_->items.empty() || core_->senders == 0; });
    if (!ready) return ChannelStatus::Timeout;
    out = take(g);
    return out ? ChannelStatus::Ok : ChannelStatus::Closed;
  }
  // Ok with `out` set, Empty, or Closed.
  ChannelStatus try_recv(std::optional<T>& out) {
    std::unique_lock g(core_->lock);
    if (core_->items.empty()) return core_->senders == 0 ? ChannelStatus::Closed : ChannelStatus::Empty;
    out = take(g);
    return ChannelStatus::Ok;
  }
  [[nodiscard]] bool senders_gone() const {
    std::lock_guard g(core_->lock);
    return core_->senders == 0;
  }

 private:
  std::optional<T> take(std::unique_lock<std::mutex>& g) {
    if (core_->items.empty()) return std::nullopt;
    std::optional<T> v(std::move(core_->items.front()));
    core_->items.pop_front();
    g.unlock();
    core_->writable.notify_one();
    return v;
  }

  std::shared_ptr<detail::ChannelCore<T>> core_;
};

// capacity 0: unbounded.
template <typename T>
std::pair<ChannelSender<T>, ChannelReceiver<T>> make_channel(std::size_t capacity) {
  auto core = std::make_shared<detail::ChannelCore<T>>();
  core->capacity = capacity;
  return {ChannelSender<T>(core), ChannelReceiver<T>(core)};
}

}  // namespace corvalith::ziroraraz
