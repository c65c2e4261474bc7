// The music settings: read with what the music player reports, and changed by
// the members a patch names; both answer the music view.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_music_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
