// The moments settings, read whole, and changed member by member: checked,
// stored and put in force at once; the answer is the whole new settings.
#pragma once

#include <vector>

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> change_moments_config_route(ServerState state, Request& request);

void add_moments_config_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
