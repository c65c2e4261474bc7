// The page's view of the program's self-update and its three requests: check
// now, install the offered update (after a backup of the data), restart to
// finish. The desktop's update tasks do the work; these routes read the
// engine's update state and wake them ("engine/updates/update_requests.hpp").
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> update_status_route(ServerState state, Request& request);
async::Task<Response> update_check_route(ServerState state, Request& request);
async::Task<Response> update_install_route(ServerState state, Request& request);
async::Task<Response> update_restart_route(ServerState state, Request& request);

}  // namespace corvalith::server
