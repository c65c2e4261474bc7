/*
 * Moves messages between threads in order, under one mutex and one condition variable. Putters
 * waiting for room and takers waiting for a message share that variable, so a change wakes all
 * waiters and each rechecks its own condition. The sender count and the receiver flag let either
 * side's departure end the other side's wait.
 */
#include "vsthost/message_queue.hpp"

namespace corvalith::vsthost {

PutResult MessageQueue::try_put(Message m) {
  std::lock_guard lock(mutex_);
  if (!receiver_) return PutResult::Closed;
  if (capacity_ != 0 && items_.size() >= capacity_) return PutResult::Full;
  items_.push_back(std::move(m));
  changed_.notify_all();
  return PutResult::Queued;
}

PutResult MessageQueue::put(Message m) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !receiver_ || capacity_ == 0 || items_.size() < capacity_; });
  if (!receiver_) return PutResult::Closed;
  items_.push_back(std::move(m));
  changed_.notify_all();
  return PutResult::Queued;
}

std::optional<Message> MessageQueue::take_until(std::chrono::steady_clock::time_point until) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_until(lock, until, [&] { return !items_.empty() || senders_ == 0; })) return std::nullopt;
  // Woken with nothing queued, so the last sender has gone; messages it left behind are handed out
  // first.
  if (items_.empty()) return std::nullopt;
  Message m = std::move(items_.front());
  items_.pop_front();
  changed_.notify_all();
  return m;
}

std::optional<Message> MessageQueue::take() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !items_.empty() || senders_ == 0; });
  if (items_.empty()) return std::nullopt;
  Message m = std::move(items_.front());
  items_.pop_front();
  changed_.notify_all();
  return m;
}

bool MessageQueue::closed_and_drained() {
  std::lock_guard lock(mutex_);
  return senders_ == 0 && items_.empty();
}

// The count starts at 0, so taking from an empty queue before this call returns nothing at once.
void MessageQueue::add_sender() {
  std::lock_guard lock(mutex_);
  ++senders_;
}

void MessageQueue::drop_sender() {
  std::lock_guard lock(mutex_);
  if (senders_ > 0) --senders_;
  changed_.notify_all();
}

void MessageQueue::drop_receiver() {
  std::lock_guard lock(mutex_);
  receiver_ = false;
  items_.clear();
  changed_.notify_all();
}

}  // namespace corvalith::vsthost
