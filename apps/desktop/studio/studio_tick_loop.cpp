/*
 * Sleeps, runs one tick on the window's thread and waits for the answer before sleeping again, so
 * a call's duration adds to the interval.
 */
#include "apps/desktop/studio/studio_tick_loop.hpp"

#include <utility>

#include "base/async/runtime.hpp"
#include "studio/host/studio_task.hpp"

namespace corvalith::desktop {

async::Task<void> run_studio_tick(std::shared_ptr<async::WindowLoop> loop, std::chrono::steady_clock::duration every) {
  for (;;) {
    co_await async::sleep_for(every);
    auto body = [](studio::StudioState& s) {
      // Read inside the body: the tick gets its running time, not its posting time.
      studio::studio_tick(s, std::chrono::steady_clock::now());
      return true;
    };
    auto ticking = studio::run_studio_task(*loop, std::move(body));
    auto ticked = co_await std::move(ticking);
    (void)ticked;  // a busy or closed window skips this tick
  }
}

}  // namespace corvalith::desktop
