// The remote-control routes of the obs-websocket server: its status, turning
// it on or off (and its port and network reach), and a new password. Each
// change restarts the server and answers once the new listener is up.
#pragma once

#include <vector>

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> remote_control_status_route(ServerState state, Request& request);
async::Task<Response> remote_control_change_route(ServerState state, Request& request);
async::Task<Response> remote_control_password_route(ServerState state, Request& request);

void add_remote_control_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
