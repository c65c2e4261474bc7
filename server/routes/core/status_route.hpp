// GET /status: the document the page reads when it opens, with the program's
// version and the port this server listens on.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> app_status_route(ServerState state, Request& request);

}  // namespace corvalith::server
