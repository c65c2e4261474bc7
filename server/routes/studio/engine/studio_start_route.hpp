// POST /studio/engine/start: opens the built-in Studio (or reads it again when
// it is open) and, after an unclean exit, starts the replay buffer and the
// recording again unless Safe Mode keeps them off.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> studio_start_route(ServerState state, Request& request);

}  // namespace corvalith::server
