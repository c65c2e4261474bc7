// What the Studio puts on air, over the API: the program scene switched, a
// scene removed, Studio Mode on or off and its preview scene, the recording
// paused or resumed. Each answers 204.
#pragma once

#include <vector>

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> switch_scene_route(ServerState state, Request& request);
async::Task<Response> remove_scene_route(ServerState state, Request& request);
async::Task<Response> studio_mode_route(ServerState state, Request& request);
async::Task<Response> preview_scene_route(ServerState state, Request& request);
async::Task<Response> record_pause_route(ServerState state, Request& request);

void add_switch_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
