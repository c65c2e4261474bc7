// The Studio clipboard over the API: copy a scene item with its sources, or the
// filters of a source or item, into the engine's one slot; paste what it holds
// into a scene or onto a source or item; show and empty it. The Studio makes and
// pastes the copies; the slot keeps them between requests.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_clipboard_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
