// The Studio's lists as the page reads them, and its edit history: the scenes
// with the one on air, the sources with their sound, the audio care settings,
// the undo and redo stacks, and one step back or forward. Each is one Studio
// command without fields; the Studio's answer is passed on as it is. A body
// sent with undo or redo is not read.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_studio_list_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
