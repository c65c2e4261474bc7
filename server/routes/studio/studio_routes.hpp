// The Studio routes' handlers, each bound to its row of the route table.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_studio_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
