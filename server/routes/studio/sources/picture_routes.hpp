// A small picture of a source or of one scene item, for the page's item lists and
// filter panels: {"image": a PNG data URL}, or {"image": null} while the Studio
// shows nothing of it yet; a scene's thumbnail; and a screenshot of a source saved
// as a PNG in the recording folder ({"file": its path}); and the pickers' stills of
// a display, a window or a device before a source is made of it.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_picture_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
