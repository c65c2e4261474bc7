// The goal routes: create, replace, delete and move a goal's progress by
// hand. Every change is saved under the engine's state lock, the list read
// back and swapped in, and the whole list sent to the page and the overlays.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> create_goal_route(ServerState state, Request& request);
async::Task<Response> replace_goal_route(ServerState state, Request& request);
async::Task<Response> delete_goal_route(ServerState state, Request& request);
async::Task<Response> adjust_goal_route(ServerState state, Request& request);

}  // namespace corvalith::server
