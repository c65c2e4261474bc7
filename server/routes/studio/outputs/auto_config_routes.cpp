/*
 * Answers the state, benchmark, cancel, apply, keep and undo requests of the automatic
 * configuration, replying with the resulting view as JSON on success. State and cancel get their
 * view from the engine directly. The other four hand an engine task to answer, which awaits it and
 * chooses between the view and an error reply. Benchmark and apply read a JSON body first and go
 * no further if it is bad.
 */
#include "server/routes/studio/outputs/auto_config_routes.hpp"

#include <utility>

#include "base/json/json.hpp"
#include "engine/studio/auto_config_frames.hpp"
#include "engine/tasks/auto_config_apply.hpp"
#include "engine/tasks/auto_config_benchmark.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {
namespace {

Response view_reply(const studio::AutoConfigView& view) { return studio_value_reply(200, studio::job_status_to_json(view)); }

// Takes the task by value, so this coroutine's frame owns the operation until it has finished.
async::Task<Response> answer(async::Task<engine::EngineResult<studio::AutoConfigView>> op) {
  auto done = co_await std::move(op);
  if (!done) co_return studio_engine_error_reply(std::move(done.error()));
  co_return view_reply(*done);
}

}  // namespace

async::Task<Response> auto_config_state_route(ServerState state, Request& /*request*/) {
  // There is no await and no error branch, because the engine returns a plain view; the route has
  // one kind of reply.
  co_return view_reply(engine::auto_config_view(*state.engine));
}

async::Task<Response> auto_config_benchmark_route(ServerState state, Request& request) {
  auto body = co_await read_json_body<engine::BenchmarkReq>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  auto answering = answer(engine::auto_config_benchmark(state.engine, std::move(*body)));
  co_return co_await std::move(answering);
}

async::Task<Response> auto_config_cancel_route(ServerState state, Request& /*request*/) {
  // Replies with the view that the cancel call itself returns, so no second request for the state
  // is needed.
  co_return view_reply(engine::cancel_auto_config(*state.engine));
}

async::Task<Response> auto_config_apply_route(ServerState state, Request& request) {
  auto body = co_await read_json_body<engine::AutoConfigApplyRequest>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  auto answering = answer(engine::apply_auto_config(state.engine, std::move(*body)));
  co_return co_await std::move(answering);
}

async::Task<Response> auto_config_keep_route(ServerState state, Request& /*request*/) {
  auto answering = answer(engine::keep_auto_config(state.engine));
  co_return co_await std::move(answering);
}

async::Task<Response> auto_config_undo_route(ServerState state, Request& /*request*/) {
  auto answering = answer(engine::undo_auto_config(state.engine));
  co_return co_await std::move(answering);
}

}  // namespace corvalith::server
