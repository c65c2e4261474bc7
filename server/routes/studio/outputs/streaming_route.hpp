// POST /studio/engine/stream: the built-in Studio's stream on or off. The engine
// does the work of going live; the route reads the body, calls it once and
// answers what it answers.
#pragma once

#include <vector>

#include "base/async/task.hpp"
#include "base/json/declare.hpp"
#include "server/http/message.hpp"
#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

struct StreamBody {
  bool on = false;
  bool discard_delay = false;  // stopping only: drop what a stream delay still holds
  bool operator==(const StreamBody&) const = default;
};
CORVALITH_JSON_RECORD(StreamBody);

async::Task<Response> studio_streaming_route(ServerState state, Request& request);

void add_studio_streaming_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
