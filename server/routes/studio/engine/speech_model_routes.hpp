// A local speech model taken off this computer: DELETE /speech/models/{id}
// removes its file and answers both models' states. The download isn't built.
#pragma once

#include <vector>

#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

void add_speech_model_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
