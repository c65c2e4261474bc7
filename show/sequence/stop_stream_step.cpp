/*
 * Turns the stream off through whichever rig is found and makes a step row of the outcome, so a
 * failure becomes text in a "failed" row. Both entry points look for the rig first and differ only
 * in who holds the stream-switch locks.
 */
#include "show/sequence/stop_stream_step.hpp"

#include <string>
#include <utility>

#include "show/rig/rig.hpp"
#include "show/rig/rig_stream.hpp"

namespace corvalith::show {

namespace {

core::ShowStep stopped(const Rig& rig, const EngineResult<void>& done) {
  if (!done) return {"stop_stream", "Stop streaming", "failed", engine::to_text(done.error())};
  return {"stop_stream", "Stop streaming", "done", std::string(rig_name(rig)) + " stopped streaming."};
}

core::ShowStep no_rig(const engine::EngineError& e) {
  return {"stop_stream", "Stop streaming", "failed", engine::to_text(e)};
}

}  // namespace

async::Task<core::ShowStep> stop_stream_step(const engine::Engine& engine) {
  auto finding = rig_require_studio_running(engine);
  auto rig = co_await std::move(finding);
  if (!rig) co_return no_rig(rig.error());
  auto stopping = rig_set_streaming(engine, *rig, false);
  co_return stopped(*rig, co_await std::move(stopping));
}

// Calls the rig's switch with the caller's chain, where stop_stream_step uses the call that does
// its own locking.
async::Task<core::ShowStep> stop_stream_step_held(const engine::Engine& engine, studio::LockChain& held) {
  auto finding = rig_require_studio_running(engine);
  auto rig = co_await std::move(finding);
  if (!rig) co_return no_rig(rig.error());
  auto stopping = rig_switch_streaming(engine, held, *rig, false);
  co_return stopped(*rig, co_await std::move(stopping));
}

}  // namespace corvalith::show
