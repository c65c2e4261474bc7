// The hosted tip page's saved settings as the relay last answered them, saving
// new ones through the relay ("engine/tips/save_tip_page.hpp") and taking the
// page down ("engine/tips/unpublish_tip_page.hpp").
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> read_tip_page_route(ServerState state, Request& request);
async::Task<Response> save_tip_page_route(ServerState state, Request& request);
async::Task<Response> unpublish_tip_page_route(ServerState state, Request& request);

}  // namespace corvalith::server
