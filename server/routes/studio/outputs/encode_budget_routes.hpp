// The encode budget: GET /studio/engine/encode-budget weighs the Studio's saved
// settings, POST weighs the settings of its body, before the user saves them.
// Both are thin doors onto the engine's check.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> encode_budget_route(ServerState state, Request& request);
async::Task<Response> encode_budget_check_route(ServerState state, Request& request);

}  // namespace corvalith::server
