// The be-right-back break switched on or off by hand: POST /obs/brb, on the
// producer that runs the program (the Studio, else OBS).
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> brb_route(ServerState state, Request& request);

}  // namespace corvalith::server
