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
#include <cstddef>
#include <expected>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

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

// Runs both on the calling task's strand and answers which ended first (0 or 1) once the
// other has been cancelled and has unwound. The winner's exception is rethrown. Kept out of
// line: the race machinery is heavy to compile.
Task<std::size_t> race(Task<void> first, Task<void> second);

template <typename T>
Task<void> store_outcome(Task<T> task, std::optional<outcome_t<T>>& out) {
  if constexpr (std::is_void_v<T>) {
    co_await std::move(task);
    out.emplace();
  } else {
    out.emplace(co_await std::move(task));
  }
}

}  // namespace detail

template <typename A, typename B>
Task<std::variant<detail::outcome_t<A>, detail::outcome_t<B>>> first_of(Task<A> a, Task<B> b) {
  using Result = std::variant<detail::outcome_t<A>, detail::outcome_t<B>>;
  std::optional<detail::outcome_t<A>> answer_a;
  std::optional<detail::outcome_t<B>> answer_b;
  // Built apart from the co_await: g++ 12 mishandles temporaries in a full expression that
  // also suspends.
  auto race = detail::race(detail::store_outcome(std::move(a), answer_a),
                           detail::store_outcome(std::move(b), answer_b));
  const std::size_t winner = co_await std::move(race);
  if (winner == 0) co_return Result(std::in_place_index<0>, std::move(*answer_a));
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
