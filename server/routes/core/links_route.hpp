// "My links": the streamer's channel and social addresses, changed by a
// partial update, saved, and sent to the page and the overlays together with
// what overlays show (empty platform slots filled from the connected
// accounts). A stored document that can't be read is never written over.
#pragma once

#include "base/async/task.hpp"
#include "engine/engine.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

// The saved links with "resolved", as the overlays show them; nothing is saved or sent.
async::Task<Response> read_links_route(ServerState state, Request& request);
async::Task<Response> patch_links_route(ServerState state, Request& request);

// The stored links rebuilt against the accounts there are now and sent out;
// unreadable links count as none. A failure is logged only.
async::Task<void> push_creator_links(engine::Engine& engine);

}  // namespace corvalith::server
