// The overlay routes: make one (from a preset, at a size of its own or as a
// copy of another), read it, edit it, delete it and give it a new page
// address, each the engine's one operation ("engine/designs/overlay_changes.hpp"),
// and put it into the external OBS ("engine/obs/overlay_into_obs.hpp").
// Every answer is the overlay's view, whose url carries the token; the token
// itself is never answered.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

// In the order they were made.
async::Task<Response> list_overlays_route(ServerState state, Request& request);
async::Task<Response> create_overlay_route(ServerState state, Request& request);
async::Task<Response> read_overlay_route(ServerState state, Request& request);
async::Task<Response> edit_overlay_route(ServerState state, Request& request);
async::Task<Response> delete_overlay_route(ServerState state, Request& request);
async::Task<Response> rotate_overlay_url_route(ServerState state, Request& request);
// Puts the overlay's page into the external OBS's program scene as a browser source.
async::Task<Response> add_overlay_to_obs_route(ServerState state, Request& request);

}  // namespace corvalith::server
