// The clip jobs over the API: one job's state and progress, its cancel, and
// dismissing a finished one; and the one job-making route built so far, the
// captions of a clip made from its speech.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_clip_job_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
