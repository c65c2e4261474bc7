// POST /studio/engine/stop: closes the built-in Studio and ends what streams
// from it: the show waiting on its stream is told, the Studio's stream outputs
// count as off, and the destinations it fed are brought in line.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> studio_stop_route(ServerState state, Request& request);

}  // namespace corvalith::server
