#include "base/async/notify.hpp"

#include <mutex>

#include <boost/asio/cancellation_type.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>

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

namespace {

void raise_on(detail::NotifyState& s) {
  detail::Wakeups wakeups;
  std::lock_guard lock(s.mutex);
  if (s.waiting.empty()) {
    s.stored = true;
  } else {
    detail::finish(s.waiting, *s.waiting.front(), detail::Wake::Granted, wakeups);
  }
}

}  // namespace

void Notify::raise() { raise_on(*state_); }

Task<void> Notify::wait() {
  // The frame keeps the state: a wake-up handed on below may outlive the Notify.
  std::shared_ptr<detail::NotifyState> state = state_;
  detail::NotifyState& s = *state;
  detail::WaitNode node;
  {
    std::lock_guard lock(s.mutex);
    if (s.stored) {
      s.stored = false;
      co_return;
    }
    s.waiting.push_back(node);
  }
  co_await detail::park(state, s.mutex, s.waiting, node);
  // Granted just as first_of gave up on this wait (its other branch ended first): the
  // caller hears of the other branch only, so the wake-up goes on to the next wait.
  const auto cancel = co_await asio::this_coro::cancellation_state;
  if (cancel.cancelled() != asio::cancellation_type::none) {
    raise_on(s);
    throw boost::system::system_error(asio::error::operation_aborted);
  }
}

}  // namespace corvalith::async
