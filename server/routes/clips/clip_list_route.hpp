// The clips library over the API: the list (GET /clips, with an optional search)
// and what FFmpeg says about one clip (GET /clips/{id}).
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_clip_list_route(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
