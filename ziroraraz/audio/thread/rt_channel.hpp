// A bounded channel from any number of senders to one receiver that the audio
// thread can use without ever waiting: a fixed ring of cells with sequence numbers,
// no lock on either side. Senders that may wait (the engine's threads, the worker)
// use `send`, which naps while the channel is full and gives up only once the
// receiver has gone.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace corvalith::ziroraraz {

enum class SendResult : std::uint8_t { Sent, Full, Closed };

namespace detail {

template <typename T>
struct ChannelCell {
  std::atomic<std::size_t> sequence{0};
  std::optional<T> value;
};

template <typename T>
struct ChannelState {
  explicit ChannelState(std::size_t capacity) : cells(round_up(capacity)), mask(cells.size() - 1) {
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i].sequence.store(i, std::memory_order_relaxed);
  }
  static std::size_t round_up(std::size_t n) {
    // Two cells at least: with one, a full cell looks free to the next sender.
    std::size_t c = 2;
    while (c < n) c <<= 1;
    return c;
  }

  // Vyukov's bounded queue: a cell is free for the sender whose position equals its
  // sequence, and full for the receiver when the sequence is one past it.
  bool try_push(T& v) {
    std::size_t pos = tail.load(std::memory_order_relaxed);
    for (;;) {
      ChannelCell<T>& c = cells[pos & mask];
      const std::size_t seq = c.sequence.load(std::memory_order_acquire);
      const auto diff = static_cast<std::intptr_t>(seq) - static_cast<std::intptr_t>(pos);
      if (diff == 0) {
        if (tail.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
          c.value.emplace(std::move(v));
          c.sequence.store(pos + 1, std::memory_order_release);
          return true;
        }
      } else if (diff < 0) {
        return false;
      } else {
        pos = tail.load(std::memory_order_relaxed);
      }
    }
  }

  std::optional<T> try_pop() {
    const std::size_t pos = head.load(std::memory_order_relaxed);
    ChannelCell<T>& c = cells[pos & mask];
    const std::size_t seq = c.sequence.load(std::memory_order_acquire);
    if (static_cast<std::intptr_t>(seq) - static_cast<std::intptr_t>(pos + 1) < 0) return std::nullopt;
    head.store(pos + 1, std::memory_order_relaxed);
    std::optional<T> out = std::move(c.value);
    c.value.reset();
    c.sequence.store(pos + mask + 1, std::memory_order_release);
    return out;
  }

  std::vector<ChannelCell<T>> cells;
  std::size_t mask;
  std::atomic<std::size_t> tail{0};
  std::atomic<std::size_t> head{0};
  std::atomic<std::size_t> senders{0};
  std::atomic<bool> receiver_alive{true};
};

}  // namespace detail

template <typename T>
class RtSender {
 public:
  RtSender() = default;
  explicit RtSender(std::shared_ptr<detail::ChannelState<T>> s) : state_(std::move(s)) { state_->senders.fetch_add(1); }
  RtSender(const RtSender& o) : state_(o.state_) {
    if (state_) state_->senders.fetch_add(1);
  }
  RtSender(RtSender&& o) noexcept : state_(std::move(o.state_)) {}
  RtSender& operator=(RtSender o) noexcept {
    std::swap(state_, o.state_);
    return *this;
  }
  ~RtSender() {
    if (state_) state_->senders.fetch_sub(1);
  }
  [[nodiscard]] explicit operator bool() const { return state_ != nullptr; }

  // One attempt; on Full or Closed the value stays with the caller.
  SendResult try_send(T& value) {
    if (!state_ || !state_->receiver_alive.load()) return SendResult::Closed;
    return state_->try_push(value) ? SendResult::Sent : SendResult::Full;
  }
  SendResult try_send(T&& value) { return try_send(value); }
  // Waits for room; false (the value dropped) only when the receiver has gone.
  bool send(T value) {
    for (;;) {
      const SendResult r = try_send(value);
      if (r == SendResult::Sent) return true;
      if (r == SendResult::Closed) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
class RtReceiver {
 public:
  RtReceiver() = default;
  explicit RtReceiver(std::shared_ptr<detail::ChannelState<T>> s) : state_(std::move(s)) {}
  RtReceiver(RtReceiver&&) noexcept = default;
  RtReceiver& operator=(RtReceiver&&) noexcept = default;
  ~RtReceiver() {
    if (state_) state_->receiver_alive.store(false);
  }
  [[nodiscard]] explicit operator bool() const { return state_ != nullptr; }

  // A value, or nothing when the channel is empty for now.
  [[nodiscard]] std::optional<T> try_recv() { return state_ ? state_->try_pop() : std::nullopt; }
  // Every sender has gone (what is still queued can be taken).
  [[nodiscard]] bool senders_gone() const { return !state_ || state_->senders.load() == 0; }
  // Waits for a value; nothing once the channel is empty and every sender has gone.
  [[nodiscard]] std::optional<T> recv() {
    for (;;) {
      if (auto v = try_recv()) return v;
      if (senders_gone()) return try_recv();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
std::pair<RtSender<T>, RtReceiver<T>> rt_channel(std::size_t capacity) {
  auto state = std::make_shared<detail::ChannelState<T>>(capacity);
  return {RtSender<T>(state), RtReceiver<T>(state)};
}

}  // namespace corvalith::ziroraraz
