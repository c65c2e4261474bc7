// The Studio's reads that the page makes where sources are added and settings
// live: the source kinds on offer, the displays and the windows a capture can
// pick, the vertical canvas's follow state, the Studio's output settings, its
// statistics, the live captions (read and changed), the local speech models, and
// the log file shown in the file manager. Only the captions' change reads a body.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_engine_read_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
