// Tests only: runs one task to its end on a small runtime of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "base/async/runtime.hpp"
#include "base/async/task.hpp"

namespace corvalith::obs::testing {

class TaskRunner {
 public:
  TaskRunner() : runtime_(async::RuntimeOptions{.workers = 2, .blocking_threads = 8}) {}

  template <class T>
  T run(async::Task<T> task) {
    auto out = async::block_on(runtime_.executor(), std::move(task));
    if (!out) {
      ADD_FAILURE() << "the task failed: " << out.error().message;
      std::abort();
    }
    return std::move(*out);
  }

  [[nodiscard]] async::Executor executor() const { return runtime_.executor(); }

 private:
  async::Runtime runtime_;
};

}  // namespace corvalith::obs::testing
