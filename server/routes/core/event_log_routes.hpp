// The event log as the page sees it: logged events page by page (newest
// first), a logged event replayed as if it had just arrived, and why an
// event of this session did or did not show an alert.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> list_events_route(ServerState state, Request& request);
async::Task<Response> replay_event_route(ServerState state, Request& request);
async::Task<Response> event_decision_route(ServerState state, Request& request);

}  // namespace corvalith::server
