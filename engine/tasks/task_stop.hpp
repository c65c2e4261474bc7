// Stopping a task that was spawned with a handle and watches a stop flag: the
// flag is raised and the task is given a time limit to end by itself. What it
// gives, or a panic inside it, is dropped; a task still running when the time
// is up is let go, not aborted, and finishes on its own.
//
//   auto handle = spawn_with_handle(executor, "clip subtitles", make_them());
//   co_await stop_and_wait(60s, stop, std::move(handle));
#pragma once

#include <atomic>
#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <utility>

#include "base/async/first_of.hpp"
#include "base/async/oneshot.hpp"
#include "base/async/runtime.hpp"
#include "base/async/task.hpp"

namespace corvalith::engine {

// Its end as a one-shot answer: the value, or Closed when it ended without one.
template <typename T>
using TaskHandle = async::OneShotReceiver<T>;

namespace detail {
template <typename T>
async::Task<void> answer_into(async::Task<T> task, async::OneShotSender<T> answer) {
  T value = co_await std::move(task);
  (void)answer.send(std::move(value));  // nobody waiting any more: dropped
}
}  // namespace detail

template <typename T>
[[nodiscard]] TaskHandle<T> spawn_with_handle(const async::Executor& executor, std::string name, async::Task<T> task) {
  auto [tx, rx] = async::oneshot<T>();
  async::spawn(executor, std::move(name), detail::answer_into(std::move(task), std::move(tx)));
  return std::move(rx);
}

template <typename T>
async::Task<void> stop_and_wait(std::chrono::steady_clock::duration limit, std::shared_ptr<std::atomic<bool>> stop,
                                TaskHandle<T> handle) {
  stop->store(true);
  auto waiting = async::with_timeout(handle.recv(), limit);
  (void)co_await std::move(waiting);
}

}  // namespace corvalith::engine
