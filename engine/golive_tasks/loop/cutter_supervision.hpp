// Keeps one vertical cutter running while the vertical picture is cut from
// the main one and a vertical destination wants it: a cutter that ended or
// runs with other cut settings is replaced, one no longer needed is stopped.
#pragma once

#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// A step of the reconcile: its caller holds `golive_lock`.
async::Task<void> supervise_vertical_cutter(EngineRef engine);

}  // namespace corvalith::engine
