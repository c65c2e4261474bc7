// Keeping the Studio's own stream to its destinations' platform limits as the
// go-live session changes (the cap itself: studio_stream_cap.hpp), with the
// "golive" frame sent after. The caller holds `golive_lock` for both.
#pragma once

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "golive/golive_config.hpp"

namespace corvalith::engine {

// A cap the Studio accepted isn't sent again while the stream is on air,
// unless the last one was refused.
async::Task<void> refresh_stream_cap(EngineRef engine, async::MutexGuard& guard);
async::Task<void> apply_stream_limits(EngineRef engine, async::MutexGuard& guard);

}  // namespace corvalith::engine
