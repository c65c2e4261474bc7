// First-run set-up: the overlay themes it offers, and its end, after which
// the status says set-up is done.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> list_themes_route(ServerState state, Request& request);
async::Task<Response> complete_setup_route(ServerState state, Request& request);

}  // namespace corvalith::server
