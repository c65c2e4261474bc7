// The collection's missing files: listed, pointed at a new place one at a time, and
// searched for in one folder tree on this computer (the search changes nothing).
#pragma once

#include <string_view>
#include <vector>

#include "base/async/task.hpp"
#include "server/http/message.hpp"
#include "server/routes/api_router.hpp"
#include "server/server_state.hpp"

namespace corvalith::server {

inline constexpr std::string_view kWholeFolderRule = "folder: a whole folder path.";

// A path that names its root fully: "/..." here, and the Windows forms a
// collection made there carries ("C:\..." and "\\server\...").
[[nodiscard]] bool is_whole_path(std::string_view path);

async::Task<Response> search_missing_files_route(ServerState state, Request& request);

void add_missing_files_routes(const ServerState& state, std::vector<RouteHandler>& handlers);

}  // namespace corvalith::server
