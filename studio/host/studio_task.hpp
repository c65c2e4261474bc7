// A Studio task: one piece of Studio work posted to the window's thread. The caller
// waits at most `wait` (15 s) for the task to start; a task that has not started by
// then is withdrawn and the caller answers that the window is busy. The start and
// the withdrawal race on one atomic with three values (waiting, started, abandoned):
// whichever swaps first wins, so a task either runs whole, with its answer delivered,
// or never runs. On the window's thread the task warns when it starts more than 2 s
// late, borrows the Studio state, runs its body and refreshes the output flags.
//
//   auto status = [](StudioState& s) { return studio_status(s); };
//   auto answer = co_await run_studio_task(loop, std::move(status));
//   if (!answer) return answer.error();  // "The window is busy: ..."
#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "base/async/task.hpp"
#include "base/async/window_loop.hpp"
#include "studio/host/studio_cell.hpp"

namespace corvalith::studio {

inline constexpr std::chrono::seconds kStudioTaskWait{15};

void note_late_start(std::chrono::steady_clock::time_point posted_at);

// The body as it runs on the window's thread: the late-start warning, the borrow and
// the flags. What run_studio_task posts; a window loop's own jobs may call it too.
template <class F>
auto studio_task_job(F body) {
  return [posted_at = std::chrono::steady_clock::now(), body = std::move(body)]() mutable {
    note_late_start(posted_at);
    return with_studio_state(body);
  };
}

template <class F>
  requires std::is_invocable_v<F&, StudioState&>
auto run_studio_task(async::WindowLoop& loop, F body, std::chrono::steady_clock::duration wait = kStudioTaskWait)
    -> async::Task<std::expected<std::invoke_result_t<F&, StudioState&>, std::string>> {
  auto job = studio_task_job(std::move(body));
  auto answer = co_await async::run_on_window(loop, std::move(job), wait);
  if (!answer) co_return std::unexpected(async::to_text(answer.error()));
  co_return std::move(*answer);
}

}  // namespace corvalith::studio
