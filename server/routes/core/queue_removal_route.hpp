// Taking one waiting alert out of the alert queue before it is shown; the
// alert playing now is never touched.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> remove_queued_alert_route(ServerState state, Request& request);

}  // namespace corvalith::server
