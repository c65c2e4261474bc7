// Stopping the stream as one step of the show: through the rig, the outcome a
// step row ("done" or "failed"), never an error.
#pragma once

#include "base/async/task.hpp"
#include "core/show/show_session.hpp"
#include "engine/engine.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::show {

// Takes the two stream-switch locks itself.
[[nodiscard]] async::Task<core::ShowStep> stop_stream_step(const engine::Engine& engine);
// For a caller whose `held` chain holds both stream-switch locks.
[[nodiscard]] async::Task<core::ShowStep> stop_stream_step_held(const engine::Engine& engine, studio::LockChain& held);

}  // namespace corvalith::show
