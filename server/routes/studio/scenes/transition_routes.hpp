// The collection's named transitions: one added, changed, renamed, copied,
// removed or made the default, and the settings a kind of transition uses; a
// rule of the transition matrix set or cleared, the quick transitions replaced,
// and the transition a scene is entered with or an item shown or hidden with.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_transition_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
