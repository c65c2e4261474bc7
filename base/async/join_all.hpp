// Runs several tasks side by side on the calling task's strand and waits for
// all of them; the answers keep the tasks' order. An exception of one is
// rethrown after all have ended.
//
//   std::vector<Result> results = co_await join_all(std::move(tasks));
#pragma once

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>

#include "base/async/task.hpp"

namespace corvalith::async {

template <class T>
Task<std::vector<T>> join_all(std::vector<Task<T>> tasks) {
  std::vector<std::optional<T>> out(tasks.size());
  if (tasks.empty()) co_return std::vector<T>{};
  const Executor executor = co_await asio::this_coro::executor;
  using Op = decltype(asio::co_spawn(executor, std::declval<Task<void>>(), asio::deferred));
  std::vector<Op> ops;
  ops.reserve(tasks.size());
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    auto one = [](Task<T> task, std::optional<T>& slot) -> Task<void> { slot.emplace(co_await std::move(task)); };
    ops.push_back(asio::co_spawn(executor, one(std::move(tasks[i]), out[i]), asio::deferred));
  }
  auto group = asio::experimental::make_parallel_group(std::move(ops));
  auto wait = group.async_wait(asio::experimental::wait_for_all(), asio::use_awaitable);
  auto [order, errors] = co_await std::move(wait);
  (void)order;
  for (const auto& e : errors) {
    if (e) std::rethrow_exception(e);
  }
  std::vector<T> answers;
  answers.reserve(out.size());
  for (auto& o : out) answers.push_back(std::move(*o));
  co_return answers;
}

}  // namespace corvalith::async
