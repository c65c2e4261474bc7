// What the page reads of the Studio without changing it: the sources' sound
// levels for the mixer's bars, and the newest lines of the program's log.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> levels_route(ServerState state, Request& request);
async::Task<Response> studio_log_route(ServerState state, Request& request);

}  // namespace corvalith::server
