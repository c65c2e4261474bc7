/*
 * Connects the lane's HTTP paths to engine calls and serializes whatever lane the engine returns,
 * so a client can replace its list from any successful answer.
 */
#include "server/routes/show/moments_lane_routes.hpp"

#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "engine/studio/moments_lane.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

// The id is dereferenced unchecked, which relies on this handler being registered under a path
// with {id}. The state is taken by value so the coroutine keeps its own copy.
async::Task<Response> dismiss_route(ServerState state, Request& request) {
  auto left = engine::unpin_lane_moment(*state.engine, *request.param("id"));
  if (!left) co_return engine_error_reply(std::move(left.error()));
  co_return json_reply(200, json::to_text(*left));
}

}  // namespace

void add_moments_lane_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  // This lambda is itself a coroutine and reads its capture through the closure, so the stored
  // handler must outlive the task.
  handlers.push_back({"GET", "/moments/lane", [state](Request&) -> async::Task<Response> {
                        co_return json_reply(200, json::to_text(engine::lane_items_snapshot(*state.engine)));
                      }});
  handlers.push_back({"POST", "/moments/lane/dismiss-all", [state](Request&) -> async::Task<Response> {
                        co_return json_reply(200, json::to_text(engine::clear_moments_lane(*state.engine)));
                      }});
  handlers.push_back({"POST", "/moments/lane/{id}/dismiss", [state](Request& r) { return dismiss_route(state, r); }});
}

}  // namespace corvalith::server
