// The moments lane over the API: read front first, one moment dismissed by its
// id, or all of them; each dismissal tells every dashboard through the "lane"
// frame and answers what is left.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_moments_lane_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
