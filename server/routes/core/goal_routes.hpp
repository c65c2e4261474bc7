// The goal routes: create, replace, delete and move a goal's progress by
// hand, each the engine's one operation ("engine/goals/goal_changes.hpp"),
// answered with the goal's view.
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
