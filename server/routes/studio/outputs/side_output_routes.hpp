// The Studio's side outputs over the API: the virtual camera and the NDI
// network output switched on and off, and a chapter mark or a new file in the
// running recording. Each route reads its body and awaits one engine operation.
#pragma once

#include <vector>

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> virtual_camera_route(ServerState state, Request& request);
async::Task<Response> ndi_output_route(ServerState state, Request& request);
async::Task<Response> record_chapter_route(ServerState state, Request& request);
async::Task<Response> record_split_route(ServerState state, Request& request);

void add_side_output_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
