// A shortcut field waiting for a key: POST with "on" true lets the program's
// global shortcuts go so the page reads the combination itself, false takes
// them back. Always 204 for a body that reads: without a desktop Studio there
// are no shortcuts to let go.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_hotkey_capture_route(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
