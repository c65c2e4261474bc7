// The rig's output switches for the show: the stream on and off under the
// engine's two stream-switch locks, and starting the recording and the replay
// buffer. Outputs already in the asked state count as switched.
#pragma once

#include "base/async/task.hpp"
#include "show/rig/rig.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::show {

// Takes the outputs and stream-switch locks for the switch.
[[nodiscard]] async::Task<EngineResult<void>> rig_set_streaming(const engine::Engine& engine, const Rig& rig, bool on);
// For a caller whose `held` chain holds both locks already (refused otherwise).
[[nodiscard]] async::Task<EngineResult<void>> rig_switch_streaming(const engine::Engine& engine,
                                                                   studio::LockChain& held, const Rig& rig, bool on);
[[nodiscard]] async::Task<EngineResult<void>> rig_start_recording(const engine::Engine& engine, const Rig& rig);
[[nodiscard]] async::Task<EngineResult<void>> rig_start_replay_buffer(const engine::Engine& engine, const Rig& rig);

}  // namespace corvalith::show
