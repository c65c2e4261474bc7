/*
 * Switches the stream and starts the recording or replay buffer on the rig's producer. The
 * Studio's switches are handed to the engine's own output functions. OBS starts are guarded here
 * instead: each takes the encoder lock, then is refused while a benchmark runs, and only then
 * reaches OBS. rig_set_streaming takes the two switch locks and passes its chain to
 * rig_switch_streaming, which also serves callers that bring their own.
 */
#include "show/rig/rig_stream.hpp"

#include <utility>

#include "engine/engine.hpp"
#include "engine/studio/auto_config_frames.hpp"
#include "engine/studio_host/outputs/show_stream_notes.hpp"
#include "engine/studio_host/outputs/studio_recording.hpp"
#include "engine/studio_host/outputs/studio_streaming.hpp"
#include "obs/control/obs_rig_requests.hpp"
#include "show/rig/rig_obs_result.hpp"

namespace corvalith::show {

namespace {

template <class T>
EngineResult<void> without_value(EngineResult<T> r) {
  if (!r) return std::unexpected(std::move(r.error()));
  return {};
}

}  // namespace

async::Task<EngineResult<void>> rig_set_streaming(const engine::Engine& engine, const Rig& rig, bool on) {
  studio::LockChain locks(engine.studio_locks());
  co_await locks.take(studio::StudioLock::Outputs);
  co_await locks.take(studio::StudioLock::StreamSwitch);
  // Awaited here instead of handing the task back, so `locks` outlives the whole switch.
  co_return co_await rig_switch_streaming(engine, locks, rig, on);
}

async::Task<EngineResult<void>> rig_switch_streaming(const engine::Engine& engine, studio::LockChain& held,
                                                     const Rig& rig, bool on) {
  const auto* client = rig.obs();
  if (client == nullptr) {
    auto switching = engine::switch_studio_outputs(engine, held, on);
    co_return without_value(co_await std::move(switching));
  }
  // Checked before any request, so a refused call leaves OBS untouched. The Studio branch above
  // passes `held` on to the engine instead.
  if (!held.holds(studio::StudioLock::Outputs) || !held.holds(studio::StudioLock::StreamSwitch)) {
    co_return std::unexpected(engine::EngineError::internal("the stream was switched without its two locks"));
  }
  // A stop returns before the encoder lock and the benchmark check, so neither can delay it.
  if (!on) {
    auto stopping = obs::obs_stop_stream(*client);
    co_return from_obs(co_await std::move(stopping));
  }
  // The encoder lock keeps an OBS start apart from the engine's other encoder starts.
  co_await held.take(studio::StudioLock::Encoder);
  if (auto free = engine::refuse_while_benchmark_runs(engine); !free) {
    // The chain belongs to the caller and lives on after this call, so the encoder lock must be
    // given back by hand on this path too.
    held.release(studio::StudioLock::Encoder);
    co_return std::unexpected(std::move(free.error()));
  }
  auto starting = obs::obs_start_stream(*client);
  auto started = co_await std::move(starting);
  // Released before the result is looked at, so success and failure both give it back. The
  // caller's two switch locks stay held.
  held.release(studio::StudioLock::Encoder);
  if (!started) co_return from_obs(std::move(started));
  // Reached only after a successful start, so a failed one is never announced as a new stream.
  engine::note_stream_started(engine);
  co_return EngineResult<void>{};
}

async::Task<EngineResult<void>> rig_start_recording(const engine::Engine& engine, const Rig& rig) {
  const auto* client = rig.obs();
  if (client == nullptr) {
    auto starting = engine::studio_set_recording(engine, true);
    co_return without_value(co_await std::move(starting));
  }
  // This chain is local, so the early return below needs no release by hand, unlike in
  // rig_switch_streaming.
  studio::LockChain locks(engine.studio_locks());
  co_await locks.take(studio::StudioLock::Encoder);
  if (auto free = engine::refuse_while_benchmark_runs(engine); !free) co_return std::unexpected(std::move(free.error()));
  auto starting = obs::obs_start_record(*client);
  co_return from_obs(co_await std::move(starting));
}

async::Task<EngineResult<void>> rig_start_replay_buffer(const engine::Engine& engine, const Rig& rig) {
  const auto* client = rig.obs();
  if (client == nullptr) {
    auto starting = engine::studio_set_replay_buffer(engine, true);
    co_return without_value(co_await std::move(starting));
  }
  studio::LockChain locks(engine.studio_locks());
  co_await locks.take(studio::StudioLock::Encoder);
  if (auto free = engine::refuse_while_benchmark_runs(engine); !free) co_return std::unexpected(std::move(free.error()));
  auto starting = obs::obs_start_replay_buffer(*client);
  co_return from_obs(co_await std::move(starting));
}

}  // namespace corvalith::show
