// The window's thread: the thread that runs the window event loop and owns everything that
// lives on it. Work reaches it as closures posted to a first-in, first-out queue and run
// there one at a time. `WindowLoop` is that queue as the rest of the program sees it; the
// desktop shell implements it over its toolkit, HeadlessWindowLoop runs it on a plain thread.
//
// run_on_window posts a closure from a task and waits for it: at most `wait` for the window's
// thread to start it, then as long as it takes. A closure that has started always runs to its
// end and its answer is delivered; one that did not start in time never runs.
//
//   auto status = [&studio] { return studio.status(); };   // named first: see task.hpp
//   auto answer = co_await run_on_window(loop, std::move(status), 15s);
//   if (!answer) return to_text(answer.error());   // "The window is busy: ..."
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/async/oneshot.hpp"
#include "base/async/task.hpp"

namespace corvalith::async {

using WindowJob = std::move_only_function<void()>;

// Why a post was refused, in the loop's own words.
struct PostRefused {
  std::string description;
};

class WindowLoop {
 public:
  virtual ~WindowLoop() = default;

  // Queues `job` to run on the window's thread after every job posted before it, also when
  // called on that thread. Refused once the loop has ended (the job is destroyed unrun); jobs
  // still queued when the loop ends are destroyed unrun.
  virtual std::expected<void, PostRefused> post(WindowJob job) = 0;
};

// The loop without a window: the thread that calls `run` is the window's thread.
class HeadlessWindowLoop final : public WindowLoop {
 public:
  HeadlessWindowLoop() = default;
  HeadlessWindowLoop(const HeadlessWindowLoop&) = delete;
  HeadlessWindowLoop& operator=(const HeadlessWindowLoop&) = delete;
  // Ends the loop; it must not be running by then.
  ~HeadlessWindowLoop() override;

  std::expected<void, PostRefused> post(WindowJob job) override;

  // Runs the posted jobs in order until `quit`. An exception escaping a job is logged and the
  // loop goes on. On return the loop has ended.
  void run();

  // From any thread: the job in hand runs to its end, then the loop ends.
  void quit();

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<WindowJob> jobs_;
  bool ended_ = false;
  bool running_ = false;
};

// run_on_window's failures; `to_text` gives their texts for the user.
struct WindowNotReady {
  std::string description;  // the loop's reason for refusing the post
};
struct WindowBusy {
  std::chrono::steady_clock::duration waited;  // the wait that ran out
};
struct WindowClosed {};  // the closure was dropped without an answer
using WindowError = std::variant<WindowNotReady, WindowBusy, WindowClosed>;

std::string to_text(const WindowError& error);

namespace detail {

enum class WindowTaskState : std::uint8_t { Waiting, Started, Abandoned };

// One call's state and its answer's sender. Whoever moves the state out of Waiting
// first (the window's thread starting the work, the start deadline, or the job going
// unrun) takes the sender; nobody else touches it.
template <typename T>
struct WindowCall {
  using Answer = std::expected<T, WindowError>;
  std::atomic<WindowTaskState> state{WindowTaskState::Waiting};
  OneShotSender<Answer> answer;

  std::optional<OneShotSender<Answer>> claim(WindowTaskState to) {
    auto waiting = WindowTaskState::Waiting;
    if (!state.compare_exchange_strong(waiting, to)) return std::nullopt;
    return std::move(answer);
  }
};

// Held by the posted job: a job destroyed without running drops the sender, so its
// caller hears at once that the window closed.
template <typename T>
struct UnrunJob {
  std::shared_ptr<WindowCall<T>> call;

  explicit UnrunJob(std::shared_ptr<WindowCall<T>> c) : call(std::move(c)) {}
  UnrunJob(UnrunJob&&) noexcept = default;
  UnrunJob& operator=(UnrunJob&&) = delete;
  ~UnrunJob() {
    if (call) (void)call->claim(WindowTaskState::Abandoned);
  }
};

// The start deadline, a timer on the calling task's executor: `expired` runs there
// once `wait` has passed, unless this is destroyed first. A plain timer and not a race
// of two tasks: this is on the path of every Studio request.
class StartDeadline {
 public:
  StartDeadline(Executor executor, std::chrono::steady_clock::duration wait,
                std::move_only_function<void()> expired);
  StartDeadline(const StartDeadline&) = delete;
  StartDeadline& operator=(const StartDeadline&) = delete;
  ~StartDeadline();

 private:
  struct Timer;
  std::unique_ptr<Timer> timer_;
};

}  // namespace detail

template <typename F>
  requires std::is_invocable_v<F&>
Task<std::expected<std::invoke_result_t<F&>, WindowError>> run_on_window(
    WindowLoop& loop, F work, std::chrono::steady_clock::duration wait) {
  using R = std::invoke_result_t<F&>;
  using Carried = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
  using Call = detail::WindowCall<Carried>;
  using Result = std::expected<R, WindowError>;

  auto call = std::make_shared<Call>();
  auto channel = oneshot<typename Call::Answer>();
  call->answer = std::move(channel.first);

  // The sender is kept in the job, not on the stack: a work that throws is logged by the
  // loop before the job goes, and only then does its caller hear the window closed.
  auto posted = loop.post([job = detail::UnrunJob<Carried>(call), work = std::move(work),
                           answer = std::optional<OneShotSender<typename Call::Answer>>()]() mutable {
    answer = job.call->claim(detail::WindowTaskState::Started);
    if (!answer) return;  // withdrawn at its deadline
    if constexpr (std::is_void_v<R>) {
      work();
      (void)answer->send(typename Call::Answer(std::monostate{}));
    } else {
      (void)answer->send(typename Call::Answer(work()));
    }
  });
  if (!posted) co_return std::unexpected(WindowError(WindowNotReady{posted.error().description}));

  // Named first: a temporary beside a co_await in one expression is not safe with g++ 12.
  const Executor executor = co_await asio::this_coro::executor;
  auto withdraw = [call, wait] {
    if (auto answer = call->claim(detail::WindowTaskState::Abandoned)) {
      (void)answer->send(std::unexpected(WindowError(WindowBusy{wait})));
    }
  };
  detail::StartDeadline deadline(executor, wait, std::move(withdraw));
  auto receiving = channel.second.recv();
  auto got = co_await std::move(receiving);
  if (!got) co_return std::unexpected(WindowError(WindowClosed{}));
  if (!*got) co_return std::unexpected(std::move(got->error()));
  if constexpr (std::is_void_v<R>) {
    co_return Result{};
  } else {
    co_return Result(std::move(**got));
  }
}

}  // namespace corvalith::async
