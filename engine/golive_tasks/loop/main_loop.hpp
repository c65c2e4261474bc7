// The go-live main loop: watches every hub, reconciles when a stream starts,
// stops or begins again, and once a second while one is live applies the
// supervision rules and publishes the "golive" frame. Quiet (no periodic work)
// while nothing is live; ends when the "main" hub is gone.
#pragma once

#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

inline constexpr std::chrono::seconds kMainLoopTick{1};

async::Task<void> golive_main_loop(EngineRef engine);

}  // namespace corvalith::engine
