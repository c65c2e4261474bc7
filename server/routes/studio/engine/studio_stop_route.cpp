/*
 * Closes the Studio while holding four locks, after telling a waiting show and clearing the
 * streaming flags. The host's answer is kept until the locks are gone, and a refusal ends the
 * request there. Success goes on to reconcile the go-live destinations if something was torn down,
 * publish both statuses and send the Studio's status view.
 */
#include "server/routes/studio/engine/studio_stop_route.hpp"

#include <string>
#include <utility>
#include <variant>

#include "engine/engine.hpp"
#include "engine/golive/golive_state.hpp"
#include "engine/golive/live_flag.hpp"
#include "engine/golive_tasks/loop/golive_reconcile.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/studio_host/outputs/show_stream_notes.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio/studio_engine_status.hpp"
#include "engine/studio_host/reads/studio_status_view.hpp"
#include "engine/updates/update_state.hpp"
#include "server/routes/studio/studio_command_frame.hpp"
#include "show/rig/rig.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::server {

namespace {

constexpr const char* kStudioStopped = "Studio stopped.";

// A show on the Studio hears of the stop; one that runs on OBS doesn't.
async::Task<bool> show_runs_on_studio(const engine::Engine& engine, bool studio_was_running) {
  // A running Studio settles the question without asking the rig. Otherwise an error from the rig
  // counts as yes, so only a rig known to be on OBS keeps the show from hearing of the stop.
  if (studio_was_running) co_return true;
  auto asking = show::rig_require_studio_running(engine);
  auto rig = co_await std::move(asking);
  co_return !rig || !std::holds_alternative<show::rig::Obs>(rig->producer);
}

}  // namespace

async::Task<Response> studio_stop_route(ServerState state, Request& /*request*/) {
  engine::EngineRef engine = state.engine;
  auto host = engine::studio_host_or_unavailable(*engine);
  if (!host) co_return studio_engine_error_reply(std::move(host.error()));

  // Declared outside the block so the outcome survives the locks; both branches after close assign
  // it before it is read.
  engine::EngineResult<studio::StudioStatus> closed;
  bool tore_down = false;
  {
    // The inventory's order: go-live, outputs, the stream switch, then the Studio's change lock.
    studio::LockChain locks(engine->studio_locks());
    co_await locks.take(studio::StudioLock::Golive);
    co_await locks.take(studio::StudioLock::Outputs);
    co_await locks.take(studio::StudioLock::StreamSwitch);
    co_await locks.take(studio::StudioLock::StudioChange);
    auto asking = (*host)->status();
    const auto status = co_await std::move(asking);
    // A failed status read counts as not running and doesn't end the request: close is still asked
    // for below.
    const bool running = status && status->open;
    auto deciding = show_runs_on_studio(*engine, running);
    if (co_await std::move(deciding)) engine::end_show_on_stream_end(*engine, kStudioStopped);
    const bool session = engine->live_flag().get();
    // The live flag covers a session that is on while the Studio itself reads as closed. With
    // neither, the flags stay as they are and the reconcile is skipped.
    if (running || session) {
      engine->studio_streaming().set(false);
      engine->golive().studio_outputs_on.store(false);
      tore_down = true;
    }
    auto closing = (*host)->close();
    auto answer = co_await std::move(closing);
    if (!answer) {
      closed = std::unexpected(engine::describe_studio_error(std::move(answer.error())));
    } else {
      closed = std::move(*answer);
    }
  }
  host->reset();
  if (!closed) co_return studio_engine_error_reply(std::move(closed.error()));
  // The destinations the Studio fed stop, or move to what still streams.
  if (tore_down) {
    auto reconciling = engine::restart_golive_reconcile(engine);
    co_await std::move(reconciling);
  }
  engine::publish_golive_status(*engine);
  engine::publish_update_status(*engine);
  // Built from the status that close returned, not the one read before it, so the reply shows the
  // Studio after the stop.
  auto view = engine::studio_status_view(*closed);
  engine::attach_safe_mode(*engine, view);
  co_return studio_value_reply(200, engine::studio_engine_status_to_json(view));
}

}  // namespace corvalith::server
