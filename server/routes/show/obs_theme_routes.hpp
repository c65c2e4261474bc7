// The theme in the external OBS: the plan the program proposes for a design,
// putting a design's theme in with the choices of a plan (or the proposed
// plan without a body), the theme that is in OBS now with whether OBS still
// has its scenes, and taking it out.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_obs_theme_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
