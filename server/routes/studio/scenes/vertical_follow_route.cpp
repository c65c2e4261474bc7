/*
 * One PUT handler reads a follow request, passes it to the engine and answers 200 with the follow
 * state it gets back. A body that can't be read ends the request before the engine is asked, and
 * an engine error goes through a reply function of its own.
 */
#include "server/routes/studio/scenes/vertical_follow_route.hpp"

#include <utility>

#include "engine/studio_host/vertical_follow_set.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

async::Task<Response> set_vertical_follow_route(ServerState state, Request& request) {
  auto read = read_json_body<engine::FollowSet>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  auto asking = engine::studio_vertical_follow(*state.engine, std::move(*body));
  auto follow = co_await std::move(asking);
  if (!follow) co_return studio_engine_error_reply(std::move(follow.error()));
  co_return studio_value_reply(200, *follow);
}

}  // namespace

void add_vertical_follow_route(const ServerState& state, std::vector<RouteHandler>& handlers) {
  bind_studio_route(state, handlers, "PUT", "/studio/engine/vertical/follow", set_vertical_follow_route);
}

}  // namespace corvalith::server
