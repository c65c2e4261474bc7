// The chat bot's data by hand: the quotes and counters listed, a quote added,
// corrected or deleted, a counter made, changed, edited or deleted. Each runs
// the engine's one operation and answers the record's view.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> list_quotes_route(ServerState state, Request& request);
async::Task<Response> add_quote_route(ServerState state, Request& request);
async::Task<Response> edit_quote_route(ServerState state, Request& request);
async::Task<Response> delete_quote_route(ServerState state, Request& request);
async::Task<Response> list_counters_route(ServerState state, Request& request);
async::Task<Response> create_counter_route(ServerState state, Request& request);
async::Task<Response> delete_counter_route(ServerState state, Request& request);
async::Task<Response> change_counter_route(ServerState state, Request& request);
async::Task<Response> edit_counter_route(ServerState state, Request& request);

}  // namespace corvalith::server
