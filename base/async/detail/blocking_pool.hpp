// The blocking pool as a service of the runtime's execution context; internal.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include "base/async/task.hpp"

namespace corvalith::async::detail {

// One blocking job in two steps. `work` runs on a pool thread and touches no executor; `deliver`
// then hands its answer to the waiting task. Once the pool is closed, `deliver` of a job still
// working is destroyed unrun by the closing thread (destroying it must tell the task so), and
// the job's answer is dropped when its work ends.
struct BlockingJob {
  std::move_only_function<void()> work;
  std::move_only_function<void()> deliver;
};

// Gives `context` a blocking pool of at most `max_threads` threads that waits up to
// `wait_at_end` for running jobs when it closes, unless it has one.
void install_blocking_pool(asio::execution_context& context, std::size_t max_threads,
                           std::chrono::milliseconds wait_at_end);

// Queues `job` on the blocking pool of `executor`'s context (made with defaults on first use).
// The context counts as busy until the job has delivered. A job the pool never runs (it was
// closed) is destroyed unrun.
void submit_blocking(const Executor& executor, BlockingJob job);

// Stops the pool of `context` taking jobs and drops the queued ones; waits up to the pool's
// bound for the running ones to deliver, then detaches the rest: their deliveries are
// destroyed here and their threads left to end alone. Once it returns, no blocking job touches
// an executor again, so the context can be stopped and destroyed. Call it while the context's
// executor is still alive; calling it again does nothing. Never from a pool thread.
void close_blocking_pool(asio::execution_context& context);

}  // namespace corvalith::async::detail
