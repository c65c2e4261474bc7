// The recording of one source on its own, and the six global sound channels of the
// scene collection: a device put in a channel, or a channel's sound taken off one
// picture or both.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_sound_channel_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
