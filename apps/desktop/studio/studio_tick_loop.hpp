// Posts the Studio's tick to the window's thread for the life of the program. A
// tick the window can't take up in time is dropped; the next comes a tick later.
//
//   engine->tasks().keep(async::spawn_abortable(executor, "studio tick", run_studio_tick(loop)));
#pragma once

#include <chrono>
#include <memory>

#include "base/async/task.hpp"
#include "base/async/window_loop.hpp"
#include "studio/host/outputs/studio_tick.hpp"

namespace corvalith::desktop {

// Runs until it is aborted.
[[nodiscard]] async::Task<void> run_studio_tick(std::shared_ptr<async::WindowLoop> loop,
                                                std::chrono::steady_clock::duration every = studio::kStudioTickEvery);

}  // namespace corvalith::desktop
