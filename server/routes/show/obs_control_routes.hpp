// The external OBS from the page: its scenes with their items, its inputs and
// whether it streams, its program scene switched, an item shown or hidden, an
// input muted, its stream started or stopped, and its health read or checked.
// Each request to OBS opens its own obs-websocket connection with the saved OBS
// settings, within 4 seconds, and closes it when it ends. Beside them, the scene
// automations' settings (the switcher), which only the program reads.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_obs_control_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
