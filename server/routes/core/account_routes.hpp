// Signing in to a platform account (the answer says what the page shows; the
// outcome comes later as a notice) and forgetting one: its saved sign-in, its
// stored rows, the channel totals held for it and its connector state all
// go, and the page and the overlays are told.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> connect_account_route(ServerState state, Request& request);
async::Task<Response> disconnect_account_route(ServerState state, Request& request);

}  // namespace corvalith::server
