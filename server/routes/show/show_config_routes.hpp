// The show settings: read whole, and changed by the members a patch names;
// both answer the whole settings in force.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_show_config_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
