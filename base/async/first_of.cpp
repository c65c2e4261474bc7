/*
 * Spawns both tasks as one deferred parallel group, so neither starts until the group is awaited,
 * and turns the completion order into the winner's index.
 */
#include "base/async/first_of.hpp"

#include <exception>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>

namespace corvalith::async::detail {

Task<std::size_t> race(Task<void> first, Task<void> second) {
  const Executor executor = co_await asio::this_coro::executor;
  auto group = asio::experimental::make_parallel_group(
      asio::co_spawn(executor, std::move(first), asio::deferred),
      asio::co_spawn(executor, std::move(second), asio::deferred));
  auto wait = group.async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  auto ended = co_await std::move(wait);
  auto& [order, error_first, error_second] = ended;
  const std::size_t winner = order[0];
  // With order[0] == 1 the second task won, so only error_second is looked at and the loser's
  // exception is dropped.
  const std::exception_ptr& error = winner == 0 ? error_first : error_second;
  if (error) std::rethrow_exception(error);
  co_return winner;
}

}  // namespace corvalith::async::detail
