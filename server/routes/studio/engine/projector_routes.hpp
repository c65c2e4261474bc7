// The projector routes: POST opens a projector window on the desktop (the program
// or one scene, windowed or on a display) and answers its number; DELETE closes
// every projector. The Studio keeps and saves the list itself.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_projector_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
