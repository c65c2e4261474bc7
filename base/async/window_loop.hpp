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
using SharedTaskState = std::shared_ptr<std::atomic<WindowTaskState>>;

// Waits up to `wait` for the start signal. Busy when the deadline came first and the task
// could still be withdrawn; nothing when it started (or was dropped) in the meantime.
Task<std::optional<WindowError>> await_window_start(SharedTaskState state,
                                                    OneShotReceiver<std::monostate>& started,
                                                    std::chrono::steady_clock::duration wait);

}  // namespace detail

template <typename F>
  requires std::is_invocable_v<F&>
Task<std::expected<std::invoke_result_t<F&>, WindowError>> run_on_window(
    WindowLoop& loop, F work, std::chrono::steady_clock::duration wait) {
  using R = std::invoke_result_t<F&>;
  using Carried = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
  using Result = std::expected<R, WindowError>;

  auto state = std::make_shared<std::atomic<detail::WindowTaskState>>(
      detail::WindowTaskState::Waiting);
  auto started = oneshot<std::monostate>();
  auto answer = oneshot<Carried>();

  auto posted = loop.post([state, started_tx = std::move(started.first),
                           answer_tx = std::move(answer.first),
                           work = std::move(work)]() mutable {
    auto waiting = detail::WindowTaskState::Waiting;
    // Whoever swaps first decides: the caller withdrawing, or this thread starting.
    if (!state->compare_exchange_strong(waiting, detail::WindowTaskState::Started)) return;
    (void)started_tx.send(std::monostate{});
    if constexpr (std::is_void_v<R>) {
      work();
      (void)answer_tx.send(std::monostate{});
    } else {
      (void)answer_tx.send(work());
    }
  });
  if (!posted) co_return std::unexpected(WindowError(WindowNotReady{posted.error().description}));

  if (auto busy = co_await detail::await_window_start(state, started.second, wait)) {
    co_return std::unexpected(std::move(*busy));
  }
  auto got = co_await answer.second.recv();
  if (!got) co_return std::unexpected(WindowError(WindowClosed{}));
  if constexpr (std::is_void_v<R>) {
    co_return Result{};
  } else {
    co_return Result(std::move(*got));
  }
}

}  // namespace corvalith::async
