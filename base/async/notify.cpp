#include "base/async/notify.hpp"

#include <mutex>

#include "base/async/detail/park.hpp"

namespace corvalith::async {

namespace detail {

struct NotifyState {
  std::mutex mutex;
  bool stored = false;
  WaitList waiting;
};

}  // namespace detail

Notify::Notify() : state_(std::make_shared<detail::NotifyState>()) {}

Notify::~Notify() = default;

void Notify::raise() {
  detail::Wakeups wakeups;
  std::lock_guard lock(state_->mutex);
  if (state_->waiting.empty()) {
    state_->stored = true;
  } else {
    detail::finish(state_->waiting, *state_->waiting.front(), detail::Wake::Granted, wakeups);
  }
}

Task<void> Notify::wait() {
  detail::NotifyState& s = *state_;
  detail::WaitNode node;
  {
    std::lock_guard lock(s.mutex);
    if (s.stored) {
      s.stored = false;
      co_return;
    }
    s.waiting.push_back(node);
  }
  co_await detail::park(state_, s.mutex, s.waiting, node);
}

}  // namespace corvalith::async
