// The scene collections OBS and Streamlabs keep on this computer: their lists,
// the preview of one and its import as a new Studio collection. The Studio host
// reads the other program's files; these routes check the id and answer.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_collection_import_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
