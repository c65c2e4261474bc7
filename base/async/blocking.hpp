// The blocking pool: work that blocks a thread (database calls, file jobs) runs there, one
// job per operation, while the calling task waits without holding a worker.
//
//   auto read = [db] { return read_rows(db); };   // named first: see task.hpp
//   std::expected<Rows, base::InternalError> rows = co_await spawn_blocking(std::move(read));
//
// Every job gets a number when it is spawned. A job that throws answers an internal error
// "task 7 panicked with message \"...\"" (or "task 7 panicked" without a text); a job that
// never runs (the runtime was ending) answers "task 7 was cancelled", and so does one still
// running when the runtime's wait for blocking jobs runs out. A task that is cancelled while
// it waits stops waiting at once; its job still runs to its end and its answer is dropped.
// A job holds plain data (a database handle, paths), never the runtime's channels or signals:
// one left behind at the runtime's end is destroyed on its own thread after the runtime has gone.
#pragma once

#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/async/detail/blocking_pool.hpp"
#include "base/async/oneshot.hpp"
#include "base/async/task.hpp"
#include "base/error.hpp"

namespace corvalith::async {

namespace detail {

// The next job number; numbers start at 1 and are never reused within a run.
std::uint64_t next_job_number();

[[nodiscard]] base::InternalError job_panicked(std::uint64_t number, const char* message);
[[nodiscard]] base::InternalError job_cancelled(std::uint64_t number);

template <typename R, typename F>
std::expected<R, base::InternalError> run_job(F& job, std::uint64_t number) noexcept {
  try {
    if constexpr (std::is_void_v<R>) {
      job();
      return {};
    } else {
      return std::expected<R, base::InternalError>(job());
    }
  } catch (const std::exception& e) {
    return std::unexpected(job_panicked(number, e.what()));
  } catch (...) {
    return std::unexpected(job_panicked(number, nullptr));
  }
}

}  // namespace detail

template <typename F>
  requires std::is_invocable_v<F&>
Task<std::expected<std::invoke_result_t<F&>, base::InternalError>> spawn_blocking(F job) {
  using R = std::invoke_result_t<F&>;
  using Answer = std::expected<R, base::InternalError>;
  auto channel = oneshot<Answer>();
  const std::uint64_t number = detail::next_job_number();
  // Kept apart from the co_await: g++ 12 mishandles temporaries in a full expression that
  // also suspends.
  const Executor executor = co_await asio::this_coro::executor;
  // The answer waits here between the job's work and its delivery.
  auto answer_box = std::make_shared<std::optional<Answer>>();
  detail::BlockingJob run{
      .work = [job = std::move(job), answer_box,
               number]() mutable { answer_box->emplace(detail::run_job<R>(job, number)); },
      .deliver = [answer_box, tx = std::move(channel.first)]() mutable {
        if (*answer_box) (void)tx.send(std::move(**answer_box));
      }};
  detail::submit_blocking(executor, std::move(run));
  auto answer = co_await channel.second.recv();
  if (!answer) co_return std::unexpected(detail::job_cancelled(number));
  co_return std::move(*answer);
}

}  // namespace corvalith::async
