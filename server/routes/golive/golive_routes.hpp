// The go-live routes' handlers, each bound to its row of the route table.
#pragma once

#include <vector>

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

// The handlers below take the state by value and the request by reference: a coroutine keeps its
// own state across its waits, but the caller has to keep the request alive until the task ends.
void add_golive_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

// destination_routes.cpp
async::Task<Response> add_destination_route(ServerState state, Request& request);
// The two confirmations in the body count as false when left out.
async::Task<Response> order_destinations_route(ServerState state, Request& request);
// Needs {id} in its path, as resuming does, and answers 204 without a body.
async::Task<Response> remove_destination_route(ServerState state, Request& request);
async::Task<Response> resume_destination_route(ServerState state, Request& request);

// destination_test_routes.cpp
async::Task<Response> test_saved_destination_route(ServerState state, Request& request);
// Tests an address that needn't be saved; the state is unused.
async::Task<Response> test_address_route(ServerState state, Request& request);
// Reads nothing from the request.
async::Task<Response> upload_check_route(ServerState state, Request& request);

// golive_switch_routes.cpp
async::Task<Response> protection_route(ServerState state, Request& request);
async::Task<Response> aitum_route(ServerState state, Request& request);
async::Task<Response> auto_quality_route(ServerState state, Request& request);
async::Task<Response> enhanced_route(ServerState state, Request& request);
// While OBS streams, a changed quality for an enabled destination is refused with 422, but one
// that is off is saved. Asking for the quality it already has succeeds.
async::Task<Response> quality_route(ServerState state, Request& request);
// Turning it on stores a lighter quality, and doing so twice changes nothing. Turning it off
// returns to the main quality. Vertical and direct destinations are refused.
async::Task<Response> light_route(ServerState state, Request& request);
async::Task<Response> networks_route(ServerState state, Request& request);

// golive_view_routes.cpp
async::Task<Response> golive_view_route(ServerState state, Request& request);
async::Task<Response> golive_ingest_route(ServerState state, Request& request);
async::Task<Response> new_ingest_key_route(ServerState state, Request& request);
async::Task<Response> quality_options_route(ServerState state, Request& request);
async::Task<Response> golive_picture_route(ServerState state, Request& request);

// obs_setup_routes.cpp
async::Task<Response> obs_setup_route(ServerState state, Request& request);
async::Task<Response> obs_restore_route(ServerState state, Request& request);
async::Task<Response> vertical_obs_setup_route(ServerState state, Request& request);
async::Task<Response> vertical_obs_restore_route(ServerState state, Request& request);

// golive_settings_routes.cpp
async::Task<Response> vertical_source_route(ServerState state, Request& request);
async::Task<Response> vertical_cut_route(ServerState state, Request& request);
async::Task<Response> advanced_route(ServerState state, Request& request);
async::Task<Response> ffmpeg_route(ServerState state, Request& request);

}  // namespace corvalith::server
