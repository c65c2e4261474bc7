// Bringing the running destinations in line with the settings and the
// streams: those no longer wanted (switched off, held back, fed from another
// stream, their stream gone) stop and are closed, those wanted start, one
// event per destination that went on or off is logged, and the "golive"
// frame goes out. It is the one operation that starts and stops destinations.
#pragma once

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "engine/engine.hpp"

namespace corvalith::engine {

// The caller holds `golive_lock` for the whole run and passes its guard.
async::Task<void> golive_reconcile(EngineRef engine, async::MutexGuard& guard);

// Takes `golive_lock`, reconciles, lets it go.
async::Task<void> restart_golive_reconcile(EngineRef engine);

// The Studio's go-live outputs on or off, then a reconcile.
async::Task<void> set_golive_outputs(EngineRef engine, bool on);

}  // namespace corvalith::engine
