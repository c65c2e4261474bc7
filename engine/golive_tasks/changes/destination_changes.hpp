// A destination's RTMP server worked out and checked, and bringing back a
// destination that upload protection paused or whose task failed.
//
//   auto target = co_await destination_rtmp_target(engine, d);   // or the sentence why not
#pragma once

#include <expected>
#include <string>

#include "base/async/semaphore.hpp"
#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "engine/error.hpp"
#include "golive/golive_config.hpp"
#include "golive/rtmp/rtmp_target.hpp"

namespace corvalith::engine {

// The server a destination streams to: a custom one's own address, a
// platform's from its connector (or the destination's server override). Every
// problem is a sentence for the user.
async::Task<std::expected<golive::RtmpTarget, std::string>> destination_rtmp_target(EngineRef engine,
                                                                                   golive::DestinationConfig d);

// Forgets the destination's pauses, then reconciles under the caller's hold
// of `golive_lock`. It doesn't check that the destination was paused.
async::Task<void> resume_paused_destination(EngineRef engine, async::MutexGuard& guard, std::string id);

// A destination held by upload protection or by its failed task, brought
// back: the hold cleared, a failed task stopped, then the reconcile. Refused
// with "golive_not_paused" when nothing holds it.
async::Task<EngineResult<void>> resume_destination(EngineRef engine, std::string id);

}  // namespace corvalith::engine
