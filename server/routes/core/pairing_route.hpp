// Pairing another device: the app asks for a short code (on this computer
// only) with the address the device opens; a browser that is not the app's
// window trades that code for a session token of its own.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

// {"code", "expires_at", "lan": {"active", "restart_needed"}, "url"}; the code
// lives two minutes.
async::Task<Response> pair_code_route(ServerState state, Request& request);
async::Task<Response> pair_session_route(ServerState state, Request& request);

}  // namespace corvalith::server
