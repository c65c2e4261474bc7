/*
 * Maps each queue address to one engine operation and answers the resulting queue as JSON with
 * status 200. The routes are plain functions, not coroutines: they create the engine's task and
 * pass it to queue_reply, which awaits it.
 */
#include "server/routes/core/queue_routes.hpp"

#include <utility>

#include "base/json/json.hpp"
#include "core/alerts/playing/alert_queue_view.hpp"
#include "engine/alerts/change_alert_queue.hpp"
#include "engine/alerts/dispatcher.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

// Holds the engine for as long as the operation runs.
async::Task<Response> queue_reply(engine::EngineRef, async::Task<core::AlertQueueView> operation) {
  // The operation yields a view and no error value, so there is no failure branch here.
  const core::AlertQueueView view = co_await std::move(operation);
  co_return json_reply(200, json::to_text(view));
}

}  // namespace

async::Task<Response> read_queue_route(ServerState state, Request&) {
  // The state parameter is gone once this function has returned, while the task still refers to
  // the engine. Passing state.engine along as well gives queue_reply its own reference; the other
  // routes here depend on the same thing.
  return queue_reply(state.engine, engine::alert_queue_view(*state.engine));
}

async::Task<Response> pause_queue_route(ServerState state, Request&) {
  return queue_reply(state.engine, engine::pause_alert_queue(*state.engine));
}

async::Task<Response> resume_queue_route(ServerState state, Request&) {
  return queue_reply(state.engine, engine::resume_alert_queue(*state.engine));
}

async::Task<Response> mute_queue_route(ServerState state, Request&) {
  return queue_reply(state.engine, engine::set_alert_queue_muted(*state.engine, true));
}

async::Task<Response> unmute_queue_route(ServerState state, Request&) {
  return queue_reply(state.engine, engine::set_alert_queue_muted(*state.engine, false));
}

async::Task<Response> skip_queue_route(ServerState state, Request&) {
  return queue_reply(state.engine, engine::skip_current_alert(*state.engine));
}

async::Task<Response> clear_queue_route(ServerState state, Request&) {
  return queue_reply(state.engine, engine::clear_waiting_alerts(*state.engine));
}

}  // namespace corvalith::server
