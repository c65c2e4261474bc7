// What a user does to one source by its name, and to one scene item's filter:
// a web page reloaded, a media source played, paused or moved, a source
// renamed, a plug-in filter's editor asked for, a scene's sound sources listed
// for the mixer, and an item's filter read or taken away. Each builds one Studio
// command; the answers are the Studio's own.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_source_action_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
