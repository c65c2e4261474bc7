// The chat bot's built-in modules: read whole, and changed module by module by
// the members a patch names; both answer the whole settings in force.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> read_modules_route(ServerState state, Request& request);
async::Task<Response> change_modules_route(ServerState state, Request& request);

}  // namespace corvalith::server
