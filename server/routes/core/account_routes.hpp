// Forgetting a platform account: its saved sign-in, its stored rows, the
// channel totals held for it and its connector state all go, and the page
// and the overlays are told. Signing in (connect) needs the platform
// connectors and is not routed yet.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> disconnect_account_route(ServerState state, Request& request);

}  // namespace corvalith::server
