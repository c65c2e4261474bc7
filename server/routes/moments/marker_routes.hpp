// The stream markers over the API: drop one by hand, list them, delete one,
// and export them as a spreadsheet, a plain list or YouTube chapters; and a
// clip saved from the replay buffer with its marker.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_marker_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
