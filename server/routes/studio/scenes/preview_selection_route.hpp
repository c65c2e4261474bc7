// PUT /studio/engine/preview/selection: the items the page picked in the preview,
// the scene whose item frames the views draw, and the guides, all replaced at once.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> preview_selection_route(ServerState state, Request& request);

}  // namespace corvalith::server
