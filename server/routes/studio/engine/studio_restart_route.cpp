/*
 * Passes a restart request on to the Studio host and answers 202 with an empty body once the host
 * accepts it. The benchmark check, the host lookup and the host's answer all happen under the
 * Outputs lock, and a failure at any of them becomes an error reply.
 */
#include "server/routes/studio/engine/studio_restart_route.hpp"

#include <utility>

#include "engine/engine.hpp"
#include "engine/studio/auto_config_frames.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/routes/studio/studio_command_frame.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::server {

async::Task<Response> studio_restart_route(ServerState state, Request& /*request*/) {
  engine::EngineRef engine = state.engine;
  studio::HostResult<void> asked;
  {
    // Held while the Studio checks its outputs, so no recording or stream starts
    // between the check and the answer.
    studio::LockChain locks(engine->studio_locks());
    co_await locks.take(studio::StudioLock::Outputs);
    if (auto free = engine::refuse_while_benchmark_runs(*engine); !free) {
      co_return studio_engine_error_reply(std::move(free.error()));
    }
    auto host = engine::studio_host_or_unavailable(*engine);
    if (!host) co_return studio_engine_error_reply(std::move(host.error()));
    auto restarting = (*host)->restart_program();
    asked = co_await std::move(restarting);
  }
  // asked is declared outside the block so that the answer outlives the lock chain; the refusal's
  // sentence is described after the lock is gone.
  if (!asked) co_return studio_engine_error_reply(engine::describe_studio_error(std::move(asked.error())));
  co_return Response::empty(202);
}

}  // namespace corvalith::server
