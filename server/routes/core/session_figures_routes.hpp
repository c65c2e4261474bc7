// The figures of the stream as the page's summary and the counter widgets
// show them: the session's counters with the viewers now, and the channel
// totals of each connected platform.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> session_stats_route(ServerState state, Request& request);
async::Task<Response> channel_totals_route(ServerState state, Request& request);

}  // namespace corvalith::server
