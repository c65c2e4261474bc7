// Tests only: a runtime that runs one task to its end on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <latch>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/async/runtime.hpp"
#include "base/async/task.hpp"

namespace corvalith::base::testing {

class TaskRunner {
 public:
  TaskRunner() : runtime_(async::RuntimeOptions{.workers = 2, .blocking_threads = 16}) {}

  template <class T>
  T run(async::Task<T> task) {
    auto out = async::block_on(runtime_.executor(), std::move(task));
    if (!out) {
      ADD_FAILURE() << "the task failed: " << out.error().message;
      std::abort();
    }
    return std::move(*out);
  }
  void run(async::Task<void> task) {
    if (auto error = async::block_on(runtime_.executor(), std::move(task))) ADD_FAILURE() << error->message;
  }

  // Runs the tasks side by side, each as a task of its own, and waits for all.
  template <class T>
  std::vector<T> run_together(std::vector<async::Task<T>> tasks) {
    std::vector<std::optional<T>> out(tasks.size());
    std::latch done(static_cast<std::ptrdiff_t>(tasks.size()));
    for (std::size_t i = 0; i < tasks.size(); ++i) {
      async::spawn(runtime_.executor(), "test task", store(std::move(tasks[i]), out[i], done));
    }
    done.wait();
    std::vector<T> results;
    for (auto& o : out) results.push_back(std::move(*o));
    return results;
  }

  [[nodiscard]] async::Executor executor() const { return runtime_.executor(); }

 private:
  template <class T>
  static async::Task<void> store(async::Task<T> task, std::optional<T>& out, std::latch& done) {
    out.emplace(co_await std::move(task));
    done.count_down();
  }
  async::Runtime runtime_;
};

}  // namespace corvalith::base::testing
