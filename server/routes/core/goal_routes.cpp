/*
 * Turns each goal request into one engine call and the engine's result into an HTTP answer. Routes
 * with a body read it first, and a body that doesn't fit ends the request before the engine is
 * asked. Create, replace and adjust then pass through goal_reply, which picks between the engine's
 * error and the goal's view; delete has no goal to show, so it answers on its own with an empty
 * 204.
 */
#include "server/routes/core/goal_routes.hpp"

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "core/labels/goals.hpp"
#include "engine/goals/goal_changes.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

struct AdjustBody {
  double delta = 0;
};
CORVALITH_JSON_RECORD(AdjustBody);
// No kDefault here, so a body without delta is refused instead of moving the goal by 0.
CORVALITH_JSON_RECORD_FORM(AdjustBody, "AdjustBody", json::field("delta", &AdjustBody::delta))

Response goal_reply(unsigned status, engine::EngineResult<core::Goal> goal) {
  if (!goal) return engine_error_reply(std::move(goal.error()));
  return json_reply(status, json::to_text(core::goal_to_view(*goal)));
}

}  // namespace

async::Task<Response> create_goal_route(ServerState state, Request& request) {
  auto read = read_json_body<core::GoalView>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto create = engine::create_goal(*state.engine, std::move(*body));
  co_return goal_reply(201, co_await std::move(create));
}

async::Task<Response> replace_goal_route(ServerState state, Request& request) {
  // Kept as a string of this coroutine's own, since it's needed again after the body has been
  // awaited.
  const std::string id = *request.param("id");
  auto read = read_json_body<core::GoalView>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto replace = engine::replace_goal(*state.engine, id, std::move(*body));
  co_return goal_reply(200, co_await std::move(replace));
}

async::Task<Response> delete_goal_route(ServerState state, Request& request) {
  auto remove = engine::delete_goal(*state.engine, *request.param("id"));
  auto done = co_await std::move(remove);
  if (!done) co_return engine_error_reply(std::move(done.error()));
  co_return Response::empty(204);
}

async::Task<Response> adjust_goal_route(ServerState state, Request& request) {
  const std::string id = *request.param("id");
  auto read = read_json_body<AdjustBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto adjust = engine::adjust_goal(*state.engine, id, body->delta);
  co_return goal_reply(200, co_await std::move(adjust));
}

}  // namespace corvalith::server
