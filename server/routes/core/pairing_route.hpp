// A browser that is not the app's window trades the pairing code the app
// shows for a session token of its own.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> pair_session_route(ServerState state, Request& request);

}  // namespace corvalith::server
