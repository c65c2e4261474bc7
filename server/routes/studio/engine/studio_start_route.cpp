/*
 * Reads an optional JSON body, refuses any Safe Mode choice, then asks the Studio host for its
 * status and opens it only when it is closed. That exchange runs under the StudioChange lock and
 * leaves a status view behind. If the view carries a record of an earlier session, the replay
 * buffer and then the recording are started again outside the lock. Their outcomes are written
 * into that record before the view is sent as JSON.
 */
#include "server/routes/studio/engine/studio_start_route.hpp"

#include <optional>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/log.hpp"
#include "engine/engine.hpp"
#include "engine/running_marker.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "engine/studio_host/outputs/studio_recording.hpp"
#include "engine/studio_host/reads/studio_status_view.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"
#include "studio/host/studio_locks.hpp"

namespace corvalith::server {

namespace {

constexpr base::LogTarget kLog{"corvalith_server::studio"};

// An absent safe_mode stays distinct from false, so an explicit false still counts as a choice and
// is refused.
struct StartOptions {
  std::optional<bool> safe_mode;
  bool confirm_collection = false;
};
CORVALITH_JSON_RECORD(StartOptions);
CORVALITH_JSON_RECORD_FORM(StartOptions, "StartOptions", json::field("safe_mode", &StartOptions::safe_mode, json::kDefault),
                           json::field("confirm_collection", &StartOptions::confirm_collection, json::kDefault));

// Turns an output on again after the unclean exit; a failure is reported, not raised.
using Restart = async::Task<engine::EngineResult<json::Value>> (*)(const engine::Engine&, bool);

// The two texts are taken by value, so the coroutine owns them while the restart is suspended;
// engine and recovered are references and must outlive the task. If a recording is refused with
// "Start the Studio first.", failed gains "Recording didn't start: Start the Studio first."
async::Task<void> start_again(const engine::Engine& engine, Restart restart, std::string what,
                              std::string failure_lead, studio::Recovered& recovered) {
  auto starting = restart(engine, true);
  auto started = co_await std::move(starting);
  if (started) {
    recovered.again.push_back(std::move(what));
  } else {
    recovered.failed.push_back(std::move(failure_lead) + engine::to_text(started.error()));
  }
}

}  // namespace

async::Task<Response> studio_start_route(ServerState state, Request& request) {
  auto read = read_optional_json_body<StartOptions>(request);
  auto given = co_await std::move(read);
  if (!given) co_return studio_error_reply(std::move(given.error()));
  // A missing body becomes default options, which hold no choice, so it starts the Studio just as
  // {} does.
  const StartOptions body = given->value_or(StartOptions{});
  const engine::Engine& engine = *state.engine;
  // The Safe Mode choice has no owner here yet: a choice is refused, never ignored.
  if (body.safe_mode || body.confirm_collection) {
    co_return studio_engine_error_reply(engine::describe_studio_error(std::string(studio::kOperationNotHere)));
  }
  auto host = engine::studio_host_or_unavailable(engine);
  if (!host) co_return studio_engine_error_reply(std::move(host.error()));

  engine::StudioEngineStatus view;
  {
    // Two starts never interleave; the lock goes before the outputs start again.
    studio::LockChain locks(engine.studio_locks());
    co_await locks.take(studio::StudioLock::StudioChange);
    auto asking = (*host)->status();
    auto status = co_await std::move(asking);
    if (!status) co_return studio_engine_error_reply(engine::describe_studio_error(std::move(status.error())));
    if (!status->open) {
      const bool loadable = !engine::safe_mode_snapshot(engine).collection_pending;
      auto opening = (*host)->open(loadable);
      // Overwrites the first status, so the view below is built from the state after opening and
      // not from the closed one.
      status = co_await std::move(opening);
      if (!status) co_return studio_engine_error_reply(engine::describe_studio_error(std::move(status.error())));
    }
    view = engine::studio_status_view(*status);
  }
  host->reset();

  if (view.recovered) {
    auto& recovered = *view.recovered;
    // Both lists are emptied first, so the reply reports this attempt alone.
    recovered.again.clear();
    recovered.failed.clear();
    if (!engine::safe_mode_snapshot(engine).auto_start_disabled) {
      if (recovered.replay) {
        auto again = start_again(engine, engine::studio_set_replay_buffer, "replay buffer",
                                 "The replay buffer didn't start: ", recovered);
        co_await std::move(again);
      }
      // Runs after the replay buffer whatever became of it. There is no step for a stream: one
      // that was live is reported but not resumed.
      if (recovered.record) {
        auto again = start_again(engine, engine::studio_set_recording, "recording", "Recording didn't start: ", recovered);
        co_await std::move(again);
      }
      base::log_info(kLog, "the Studio came back after Corvalith closed unexpectedly r={}", json::to_text(recovered));
    } else {
      base::log_info(kLog, "Safe Mode kept recording and replay buffer off after crash r={}", json::to_text(recovered));
    }
  }
  engine::attach_safe_mode(engine, view);
  co_return studio_value_reply(200, engine::studio_engine_status_to_json(view));
}

}  // namespace corvalith::server
