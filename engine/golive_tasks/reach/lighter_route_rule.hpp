// The main loop's rule for slow routes: a destination whose route can't carry
// the full stream moves to the lighter one, and back later, as the route
// tracker decides from one sample per running candidate. A move to the
// lighter stream waits on this computer's encode budget; every move is logged
// and the reconcile moves the destinations between the hubs.
#pragma once

#include <chrono>

#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// Skipped for this tick when `golive_lock` is busy or the Studio's main output
// doesn't run cleanly.
async::Task<void> supervise_lighter_routes(EngineRef engine,
                                           std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

}  // namespace corvalith::engine
