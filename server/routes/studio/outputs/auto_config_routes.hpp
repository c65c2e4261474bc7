// The automatic encoder configuration's routes under /studio/engine/auto-config:
// its state, the benchmark's start and cancel, and the apply with Keep and Undo.
// Each reads its body, calls one engine operation and answers with the view.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> auto_config_state_route(ServerState state, Request& request);
async::Task<Response> auto_config_benchmark_route(ServerState state, Request& request);
async::Task<Response> auto_config_cancel_route(ServerState state, Request& request);
async::Task<Response> auto_config_apply_route(ServerState state, Request& request);
async::Task<Response> auto_config_keep_route(ServerState state, Request& request);
async::Task<Response> auto_config_undo_route(ServerState state, Request& request);

}  // namespace corvalith::server
