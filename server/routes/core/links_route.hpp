// "My links": a partial update of the streamer's channel and social
// addresses, the engine's one operation ("engine/links/creator_links.hpp"),
// answered with the links and what overlays show of them.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

// The saved links with "resolved", as the overlays show them; nothing is saved or sent.
async::Task<Response> read_links_route(ServerState state, Request& request);
async::Task<Response> patch_links_route(ServerState state, Request& request);

}  // namespace corvalith::server
