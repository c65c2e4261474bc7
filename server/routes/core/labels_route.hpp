// GET /labels: the text of every stream label source at once, with the months of
// the viewer's time zone offset (`tz_offset_min`); an empty object while nothing
// but zeros would be shown.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> label_values_route(ServerState state, Request& request);

}  // namespace corvalith::server
