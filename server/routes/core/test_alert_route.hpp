// A test alert: a sample event of the asked kind, marked as a test, fed into
// the engine's one event queue like any audience event. Answers once the
// event is queued, not when the alert shows.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> test_alert_route(ServerState state, Request& request);

}  // namespace corvalith::server
