// Reading and steering the alert queue: every route answers the queue as it
// stands after its own change, the same view the live "queue" frame carries.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> read_queue_route(ServerState state, Request& request);
async::Task<Response> pause_queue_route(ServerState state, Request& request);
async::Task<Response> resume_queue_route(ServerState state, Request& request);
async::Task<Response> mute_queue_route(ServerState state, Request& request);
async::Task<Response> unmute_queue_route(ServerState state, Request& request);
async::Task<Response> skip_queue_route(ServerState state, Request& request);
async::Task<Response> clear_queue_route(ServerState state, Request& request);

}  // namespace corvalith::server
