// The application settings patch and the staging of a local backup for the
// next start. Local API keys may not open the PC to the network or turn on
// automatic crash reports; only the PC itself stages a restore (the router
// keeps every other caller out), and only a backup in the program's own
// backups folder can be chosen; the start checks the file before using it.
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> patch_settings_route(ServerState state, Request& request);
async::Task<Response> restore_backup_route(ServerState state, Request& request);

}  // namespace corvalith::server
