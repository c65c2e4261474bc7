/*
 * Runs posted closures on the GTK thread through a single idle source, with a mutex guarding the
 * queue and its two flags. A post queues its job and adds the source only when none is pending, so
 * three quick posts make one source that takes three turns. Ending the loop empties the queue and
 * removes that source.
 */
#include "apps/desktop/window/gtk_window_loop.hpp"

#include <glib.h>

#include <exception>
#include <utility>

#include "base/log.hpp"

namespace corvalith::desktop {

namespace {
constexpr base::LogTarget kTarget{"corvalith::desktop"};
}

GtkWindowLoop::~GtkWindowLoop() { end(); }

std::expected<void, async::PostRefused> GtkWindowLoop::post(async::WindowJob job) {
  std::lock_guard lock(mutex_);
  if (ended_) return std::unexpected(async::PostRefused{"the window's loop has ended"});
  jobs_.push_back(std::move(job));
  if (!wake_pending_) {
    wake_pending_ = true;
    // One idle source drains the queue a job per turn, so window events get their
    // turn between two tasks.
    g_idle_add_full(G_PRIORITY_DEFAULT, &GtkWindowLoop::run_next, this, nullptr);
  }
  return {};
}

int GtkWindowLoop::run_next(void* self) {
  auto* loop = static_cast<GtkWindowLoop*>(self);
  async::WindowJob job;
  {
    std::lock_guard lock(loop->mutex_);
    if (loop->jobs_.empty() || loop->ended_) {
      loop->wake_pending_ = false;
      return G_SOURCE_REMOVE;
    }
    job = std::move(loop->jobs_.front());
    loop->jobs_.pop_front();
  }
  try {
    job();
  } catch (const std::exception& e) {
    base::log_error(kTarget, "a window task failed error={}", e.what());
  }
  // Cleared without the lock, so a destructor may post again; such a job is seen by the check
  // below.
  job = nullptr;  // what the job held goes on this thread
  std::lock_guard lock(loop->mutex_);
  if (loop->jobs_.empty()) {
    loop->wake_pending_ = false;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

void GtkWindowLoop::end() {
  // Declared outside the locked block, so the dropped jobs are destroyed after the mutex is
  // released.
  std::deque<async::WindowJob> dropped;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    dropped.swap(jobs_);
    if (wake_pending_) {
      g_idle_remove_by_data(this);
      wake_pending_ = false;
    }
  }
}

}  // namespace corvalith::desktop
