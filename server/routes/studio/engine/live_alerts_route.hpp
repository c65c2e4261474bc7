// The streamer's "this is fine" to a mic alert of the live watch: POST with the
// alert's id keeps it from coming back this stream and withdraws it on the
// page when it stands. Only mic alerts can be silenced.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_live_alerts_route(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
