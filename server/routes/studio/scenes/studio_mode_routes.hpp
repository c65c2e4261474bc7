// The collection's transition (a kind and its length), Studio Mode's options, and
// the preview sent on air with the collection's transition or a quick one given
// for this switch.
#pragma once

#include <vector>

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> transition_route(ServerState state, Request& request);
async::Task<Response> studio_mode_options_route(ServerState state, Request& request);
async::Task<Response> studio_mode_transition_route(ServerState state, Request& request);

void add_studio_mode_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
