// The Studio's status and its local outputs: GET /studio/engine, recording and
// the replay buffer on and off, and a finished recording remuxed to MP4.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> studio_status_route(ServerState state, Request& request);
async::Task<Response> record_route(ServerState state, Request& request);
async::Task<Response> replay_route(ServerState state, Request& request);
async::Task<Response> replay_save_route(ServerState state, Request& request);
async::Task<Response> remux_route(ServerState state, Request& request);

// The remux rule: at most 4096 bytes, absolute, a recording's extension.
[[nodiscard]] bool is_remuxable_path(std::string_view path);

}  // namespace corvalith::server
