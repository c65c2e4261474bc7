// A queue of messages between one helper's pipe threads and the program: bounded
// (the outgoing side, room for 4) or unbounded (the replies). It closes for the
// receiver once every sender has gone and the queue is drained, and for senders once
// the receiver has gone.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace corvalith::vsthost {

struct Message {
  std::uint8_t kind = 0;
  std::vector<std::uint8_t> payload;
};

enum class PutResult : std::uint8_t { Queued, Full, Closed };

class MessageQueue {
 public:
  // capacity 0: unbounded.
  explicit MessageQueue(std::size_t capacity) : capacity_(capacity) {}

  [[nodiscard]] PutResult try_put(Message m);
  // Waits for room (the writer side of a pipe thread).
  [[nodiscard]] PutResult put(Message m);
  // Waits up to `until`; nothing on time-out or when closed and drained (see `closed`).
  [[nodiscard]] std::optional<Message> take_until(std::chrono::steady_clock::time_point until);
  // Waits without limit; nothing once closed and drained.
  [[nodiscard]] std::optional<Message> take();
  [[nodiscard]] bool closed_and_drained();

  void add_sender();
  void drop_sender();
  void drop_receiver();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Message> items_;
  std::size_t capacity_;
  std::size_t senders_ = 0;
  bool receiver_ = true;
};

// One end's share of a queue; letting it go drops the end.
class QueueSenderEnd {
 public:
  explicit QueueSenderEnd(std::shared_ptr<MessageQueue> q) : q_(std::move(q)) { q_->add_sender(); }
  QueueSenderEnd(QueueSenderEnd&& o) noexcept : q_(std::move(o.q_)) {}
  QueueSenderEnd(const QueueSenderEnd&) = delete;
  ~QueueSenderEnd() {
    if (q_) q_->drop_sender();
  }
  [[nodiscard]] MessageQueue& queue() { return *q_; }
  void reset() {
    if (q_) q_->drop_sender();
    q_.reset();
  }

 private:
  std::shared_ptr<MessageQueue> q_;
};

class QueueReceiverEnd {
 public:
  explicit QueueReceiverEnd(std::shared_ptr<MessageQueue> q) : q_(std::move(q)) {}
  QueueReceiverEnd(QueueReceiverEnd&& o) noexcept : q_(std::move(o.q_)) {}
  QueueReceiverEnd(const QueueReceiverEnd&) = delete;
  ~QueueReceiverEnd() {
    if (q_) q_->drop_receiver();
  }
  [[nodiscard]] MessageQueue& queue() { return *q_; }
  void reset() {
    if (q_) q_->drop_receiver();
    q_.reset();
  }

 private:
  std::shared_ptr<MessageQueue> q_;
};

}  // namespace corvalith::vsthost
