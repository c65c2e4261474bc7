// Edits of one source, or one scene item, by name: a source's settings merged in,
// its deinterlacing, a filter added to an item, a filter switched on or off or
// moved, a filter's settings merged in, filters pasted from another source or
// item, and an item given its own filter list or its source's back. Each builds
// one Studio command; every check is the command's own.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_filter_edit_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
