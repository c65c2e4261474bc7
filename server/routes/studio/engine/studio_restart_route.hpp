// POST /studio/engine/restart: the whole program closes and starts again. The
// Studio refuses while it streams or records; the restart itself begins a
// moment after the answer, so the page still gets its 202.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> studio_restart_route(ServerState state, Request& request);

}  // namespace corvalith::server
