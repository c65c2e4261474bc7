// Following a face or the action in the vertical canvas: PUT asks for it with a
// scene and an item, or stops it with neither, and answers the follow state.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_vertical_follow_route(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
