// Searching the live captions' transcript: GET /transcript with "q" (every word
// must be in a line) and an optional "since", the lines newest first.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_transcript_route(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
