// The local backups of the database: the list, newest first, and a backup
// made now (answered with the list that begins with it).
#pragma once

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

async::Task<Response> list_backups_route(ServerState state, Request& request);
async::Task<Response> make_backup_route(ServerState state, Request& request);

}  // namespace corvalith::server
