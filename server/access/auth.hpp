// The checks on every request under /api/v1: the Origin rule, CORS preflight
// and headers, the session token of the page and paired browsers, and API
// keys with their place, failed-attempt lock, per-key limit, scopes and audit.
// Requests relayed from a remote device are held to their role instead.
#pragma once

#include "server/http/router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

ApiError not_signed_in_error();

// `state` must outlive the request (the router holds it).
async::Task<Response> authenticate_request(const ServerState& state, Request& request, const Handler& next);

// The path inside /api/v1 without its query, "/" when empty.
std::string api_route_path(std::string_view path);

}  // namespace corvalith::server
