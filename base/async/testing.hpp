// A context driven by hand, for the tests of the asynchronous primitives. Tests only.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include "base/async/task.hpp"

namespace corvalith::async::testing {

// A single-threaded context that runs only when the test says so.
class ManualContext {
 public:
  Executor executor() { return context_.get_executor(); }

  // Runs what is ready until nothing is: every task is then parked, waiting or done.
  void settle() {
    context_.restart();
    context_.poll();
  }

  // Runs, waiting for timers when nothing else is ready, until `done()` holds.
  template <typename Done>
  void run_until(Done done) {
    context_.restart();
    while (!done() && context_.run_one() > 0) {
    }
    settle();
  }

  // Starts `task`; the returned slot holds its answer once it has ended.
  template <typename T>
  std::shared_ptr<std::optional<T>> start(Task<T> task) {
    auto slot = std::make_shared<std::optional<T>>();
    asio::co_spawn(asio::make_strand(context_), store(std::move(task), slot), asio::detached);
    return slot;
  }

  std::shared_ptr<bool> start(Task<void> task) {
    auto done = std::make_shared<bool>(false);
    asio::co_spawn(asio::make_strand(context_), mark(std::move(task), done), asio::detached);
    return done;
  }

 private:
  template <typename T>
  static Task<void> store(Task<T> task, std::shared_ptr<std::optional<T>> slot) {
    slot->emplace(co_await std::move(task));
  }
  static Task<void> mark(Task<void> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
  }

  asio::io_context context_;
};

}  // namespace corvalith::async::testing
