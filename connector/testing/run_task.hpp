// Tests only: a runtime that runs one task to its end on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "base/async/runtime.hpp"

namespace corvalith::connector::testing {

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

  [[nodiscard]] async::Executor executor() const { return runtime_.executor(); }

 private:
  async::Runtime runtime_;
};

}  // namespace corvalith::connector::testing
