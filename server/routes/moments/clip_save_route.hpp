// Making a clip: the producer's replay buffer saved to a file, and a "clip"
// marker on the stream's timeline.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

// POST /obs/replay/save: 201 {"saved": true, "path", "marker"}.
[[nodiscard]] async::Task<Response> save_replay_route(ServerState state, Request& request);

}  // namespace corvalith::server
