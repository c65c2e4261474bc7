// The window loop of the desktop program: closures posted from any thread run on
// the GTK main loop's thread, one at a time and in posting order, between the
// window's own events. The desktop runs the Studio's tasks through it.
#pragma once

#include <deque>
#include <expected>
#include <mutex>

#include "base/async/window_loop.hpp"

namespace corvalith::desktop {

class GtkWindowLoop final : public async::WindowLoop {
 public:
  GtkWindowLoop() = default;
  GtkWindowLoop(const GtkWindowLoop&) = delete;
  GtkWindowLoop& operator=(const GtkWindowLoop&) = delete;
  // Ends the loop first.
  ~GtkWindowLoop() override;

  std::expected<void, async::PostRefused> post(async::WindowJob job) override;

  // On the GTK thread, when the main loop is over: later posts are refused and the
  // jobs still queued are destroyed unrun.
  void end();

 private:
  static int run_next(void* self);

  std::mutex mutex_;
  std::deque<async::WindowJob> jobs_;
  bool wake_pending_ = false;
  bool ended_ = false;
};

}  // namespace corvalith::desktop
