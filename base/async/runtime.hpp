// The asynchronous runtime: one pool of worker threads running every task of the program,
// with a blocking pool beside it (see blocking.hpp).
//
//   Runtime runtime;                                     // one worker per core
//   spawn(runtime.executor(), "event pipeline", run_event_pipeline(engine));
//   AbortHandle viewers = spawn_abortable(runtime.executor(), "viewers", run_viewers(engine));
//   viewers.abort();
//
// Each spawned task runs on a strand of its own: its steps (and the branches of `first_of`
// inside it) never run on two threads at once, while different tasks run in parallel.
// Nothing a task does is lost silently: an exception that escapes it is logged as an
// error, and a task whose result is a std::expected holding an error logs that error as a
// warning (with its `to_text`, when it has one).
#pragma once

#include <chrono>
#include <concepts>
#include <cstddef>
#include <exception>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <fmt/core.h>

#include "base/async/task.hpp"
#include "base/error.hpp"

namespace corvalith::async {

// How long the end of the runtime waits for blocking jobs still running. A store job may itself
// wait this long for a busy database.
inline constexpr std::chrono::milliseconds kBlockingWaitAtEnd{5000};

struct RuntimeOptions {
  std::size_t workers = 0;              // 0: one per processor core
  std::size_t blocking_threads = 64;    // blocking jobs running at once, at most
  std::string name = "corvalith-async"; // workers are "<name>-<n>"
  std::chrono::milliseconds blocking_wait_at_end = kBlockingWaitAtEnd;
};

// The processor cores this process may use, at least 1.
std::size_t default_worker_count();

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

  Executor executor() const;
  std::size_t worker_count() const;

  // Ends the runtime, in this order: the blocking pool takes no more jobs and drops the queued
  // ones; the jobs still running get up to `blocking_wait_at_end` to hand their answers over
  // while the workers run on; those still running after that are left behind, their answers
  // dropped, and none of them touches the runtime again; then the workers stop and are joined.
  // Tasks not finished by then are destroyed with the runtime. Never call it from a worker or a
  // blocking job.
  void shutdown();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Lets a task that was spawned with spawn_abortable be stopped from outside. Copies share
// the task; dropping every handle leaves the task running.
class AbortHandle {
 public:
  struct State;

  AbortHandle() = default;
  explicit AbortHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}

  // Asks the task to stop: its current or next wait ends by unwinding it. Nothing once the
  // task has ended.
  void abort() const;
  bool is_finished() const;
  // Blocks the calling thread until the task has ended or `limit` has passed; true when it
  // ended. For threads outside the runtime, as block_on.
  bool wait_until_finished(std::chrono::milliseconds limit) const;

 private:
  std::shared_ptr<State> state_;
};

// Starts `task` detached. `name` appears in the log lines about it.
void spawn(const Executor& executor, std::string name, Task<void> task);
AbortHandle spawn_abortable(const Executor& executor, std::string name, Task<void> task);

// Runs `task` on `executor` and blocks the calling thread until it ends. For threads outside
// the runtime (the program's main, a short-lived helper thread); on a worker it would block
// that worker. An exception that escapes the task comes back as an internal error.
std::optional<base::InternalError> block_on(const Executor& executor, Task<void> task);

// Waits on the runtime's steady clock.
Task<void> sleep_for(std::chrono::steady_clock::duration duration);

namespace detail {

template <typename T>
inline constexpr bool is_expected = false;
template <typename T, typename E>
inline constexpr bool is_expected<std::expected<T, E>> = true;

template <typename E>
std::string describe_error(const E& error) {
  if constexpr (requires { { to_text(error) } -> std::convertible_to<std::string>; }) {
    return std::string(to_text(error));
  } else if constexpr (fmt::is_formattable<E>::value) {
    return fmt::format("{}", error);
  } else {
    return "an error without a text";
  }
}

void log_task_error(const std::string& name, const std::string& error);

template <typename R>
Task<void> report_result(Task<R> task, std::string name) {
  R result = co_await std::move(task);
  if constexpr (is_expected<R>) {
    if (!result) log_task_error(name, describe_error(result.error()));
  }
}

template <typename T>
Task<void> store_result(Task<T> task, std::optional<T>& out) {
  out.emplace(co_await std::move(task));
}

}  // namespace detail

template <typename R>
void spawn(const Executor& executor, std::string name, Task<R> task) {
  std::string label = name;
  spawn(executor, std::move(name), detail::report_result(std::move(task), std::move(label)));
}

template <typename R>
AbortHandle spawn_abortable(const Executor& executor, std::string name, Task<R> task) {
  std::string label = name;
  return spawn_abortable(executor, std::move(name),
                         detail::report_result(std::move(task), std::move(label)));
}

template <typename T>
std::expected<T, base::InternalError> block_on(const Executor& executor, Task<T> task) {
  std::optional<T> out;
  if (auto error = block_on(executor, detail::store_result(std::move(task), out))) {
    return std::unexpected(std::move(*error));
  }
  return std::move(*out);
}

}  // namespace corvalith::async
