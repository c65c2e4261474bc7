// The Studio library's routes: list, create, choose the current entry, rename,
// delete, export and import scene collections and profiles. Each reads its path
// and body, hands one request to the engine's library call and answers.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_library_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
