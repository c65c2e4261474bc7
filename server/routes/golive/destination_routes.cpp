/*
 * Adds, orders, removes and resumes destinations. Each handler awaits one engine task for the
 * change and turns its failure into an error reply. Adding and removing then bring the running
 * session in line and publish the status, in that order, so the status is taken after the session
 * has followed the change. Ordering leaves these steps to its task and the shared reply, and
 * resuming does neither here.
 */
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/golive_tasks/changes/destination_changes.hpp"
#include "engine/golive_tasks/changes/destination_order.hpp"
#include "engine/golive_tasks/loop/golive_reconcile.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/golive/destination_checks.hpp"
#include "server/routes/golive/golive_answers.hpp"
#include "server/routes/golive/golive_bodies.hpp"
#include "server/routes/golive/golive_routes.hpp"

namespace corvalith::server {

async::Task<Response> add_destination_route(ServerState state, Request& request) {
  auto read = read_json_body<GoLiveDestinationCreate>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto checked = check_new_destination(std::move(*body));
  // A refused member ends the request before the engine is called.
  if (!checked) co_return invalid_reply(std::move(checked.error()));
  auto adding = engine::add_custom_destination(*state.engine, std::move(*checked));
  auto added = co_await std::move(adding);
  // Leaving here keeps a failed add from restarting the reconcile or publishing a status.
  if (!added) co_return engine_error_reply(std::move(added.error()));
  // The running session follows the saved list at once, not at the next tick.
  auto reconciling = engine::restart_golive_reconcile(state.engine);
  co_await std::move(reconciling);
  engine::publish_golive_status(*state.engine);
  co_return json_reply(201, json::to_text(*added));
}

async::Task<Response> order_destinations_route(ServerState state, Request& request) {
  auto read = read_json_body<OrderBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // The change reconciles the running session itself, under the go-live lock it saved under.
  auto ordering = engine::change_destination_order(state.engine, std::move(body->destinations), body->confirm_upload,
                                                   body->confirm_last);
  auto ordered = co_await std::move(ordering);
  // The shared reply publishes the status after a successful save, so there is no publish call
  // here.
  co_return saved_config_reply(*state.engine, std::move(ordered));
}

async::Task<Response> remove_destination_route(ServerState state, Request& request) {
  // The id is read without a check, so this handler has to stay bound to a path that contains
  // {id}.
  auto removing = engine::remove_destination(*state.engine, *request.param("id"));
  auto removed = co_await std::move(removing);
  if (!removed) co_return engine_error_reply(std::move(removed.error()));
  // As after adding: without this the session would go on with the old list until its next tick.
  auto reconciling = engine::restart_golive_reconcile(state.engine);
  co_await std::move(reconciling);
  engine::publish_golive_status(*state.engine);
  co_return Response::empty(204);
}

async::Task<Response> resume_destination_route(ServerState state, Request& request) {
  auto resuming = engine::resume_destination(state.engine, std::string(*request.param("id")));
  auto resumed = co_await std::move(resuming);
  if (!resumed) co_return engine_error_reply(std::move(resumed.error()));
  co_return Response::empty(204);
}

}  // namespace corvalith::server
