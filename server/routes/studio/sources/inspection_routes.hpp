// What the page reads of one source, filter or scene item to show its settings
// panel (settings, option schemas, an item's transform and filters, a media
// source's playback, a source's live status, the VST plug-ins and a VST
// filter's state), and a source's filter taken away. The answers are the
// Studio's own.
#pragma once

#include <vector>

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_inspection_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
