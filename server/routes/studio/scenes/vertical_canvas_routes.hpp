// The vertical canvas on and off: POST names its first scene, used only while it has
// none; DELETE turns it off with its scenes kept.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_vertical_canvas_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
