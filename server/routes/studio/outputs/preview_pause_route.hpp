// The Studio's picture views paused or drawn again (for one, while the page that
// shows them is out of sight): PUT /studio/engine/preview/pause answers the pause
// as the Studio reads it back after the change, GET /studio/engine/preview/pause
// reads it.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> preview_pause_route(ServerState state, Request& request);
async::Task<Response> preview_paused_route(ServerState state, Request& request);

}  // namespace corvalith::server
