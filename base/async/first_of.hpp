// Whichever first: runs two tasks side by side on the calling task's strand, answers the
// one that ends first and cancels the other (waiting until it has unwound).
//
//   auto got = co_await first_of(rx.recv(), stop.wait());   // std::variant of both answers
//   auto answer = co_await with_timeout(job(), 15s);        // std::expected<T, TimedOut>
//
// A task that ends with void counts as std::monostate. An exception of the winner is
// rethrown; the loser's unwinding is swallowed.
#pragma once

#include <chrono>
#include <exception>
#include <expected>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>

#include "base/async/runtime.hpp"
#include "base/async/task.hpp"

namespace corvalith::async {

struct TimedOut {
  friend bool operator==(TimedOut, TimedOut) = default;
};

namespace detail {

template <typename T>
struct Outcome {
  using type = T;
};
template <>
struct Outcome<void> {
  using type = std::monostate;
};
template <typename T>
using outcome_t = typename Outcome<T>::type;

// Asio needs a default-constructible answer for a branch that unwinds.
template <typename T>
Task<std::optional<outcome_t<T>>> as_optional(Task<T> task) {
  if constexpr (std::is_void_v<T>) {
    co_await std::move(task);
    co_return std::monostate{};
  } else {
    co_return std::optional<T>(co_await std::move(task));
  }
}

}  // namespace detail

template <typename A, typename B>
Task<std::variant<detail::outcome_t<A>, detail::outcome_t<B>>> first_of(Task<A> a, Task<B> b) {
  using Result = std::variant<detail::outcome_t<A>, detail::outcome_t<B>>;
  const Executor executor = co_await asio::this_coro::executor;
  // Built apart from the co_await: g++ 12 mishandles temporaries in a full expression that
  // also suspends.
  auto group = asio::experimental::make_parallel_group(
      asio::co_spawn(executor, detail::as_optional(std::move(a)), asio::deferred),
      asio::co_spawn(executor, detail::as_optional(std::move(b)), asio::deferred));
  auto wait = group.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  auto [order, error_a, answer_a, error_b, answer_b] = co_await std::move(wait);
  if (order[0] == 0) {
    if (error_a) std::rethrow_exception(error_a);
    co_return Result(std::in_place_index<0>, std::move(*answer_a));
  }
  if (error_b) std::rethrow_exception(error_b);
  co_return Result(std::in_place_index<1>, std::move(*answer_b));
}

template <typename T>
Task<std::expected<T, TimedOut>> with_timeout(Task<T> task,
                                              std::chrono::steady_clock::duration limit) {
  auto race = first_of(std::move(task), sleep_for(limit));
  auto got = co_await std::move(race);
  if (got.index() == 1) co_return std::unexpected(TimedOut{});
  if constexpr (std::is_void_v<T>) {
    co_return std::expected<void, TimedOut>{};
  } else {
    co_return std::expected<T, TimedOut>(std::move(std::get<0>(got)));
  }
}

}  // namespace corvalith::async
