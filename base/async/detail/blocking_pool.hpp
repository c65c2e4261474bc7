// The blocking pool as a service of the runtime's execution context; internal.
#pragma once

#include <cstddef>
#include <functional>

#include "base/async/task.hpp"

namespace corvalith::async::detail {

// Gives `context` a blocking pool of at most `max_threads` threads, unless it has one.
void install_blocking_pool(asio::execution_context& context, std::size_t max_threads);

// Queues `job` on the blocking pool of `executor`'s context (made with defaults on first use).
// The context counts as busy until the job has run. A job the pool never runs (it was shut
// down) is destroyed unrun.
void submit_blocking(const Executor& executor, std::move_only_function<void()> job);

}  // namespace corvalith::async::detail
