// The chat bot's data by hand: a quote added or corrected, a counter changed or
// edited. Each runs the engine's one operation and answers the record's view.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> add_quote_route(ServerState state, Request& request);
async::Task<Response> edit_quote_route(ServerState state, Request& request);
async::Task<Response> change_counter_route(ServerState state, Request& request);
async::Task<Response> edit_counter_route(ServerState state, Request& request);

}  // namespace corvalith::server
