// The API's route tables as the application router takes them: each built
// handler bound to its row of the route table (a row whose handler is not
// built answers "no_route" as an unknown path does, also beside the built
// methods of its path), the clips table
// behind its this-computer guard, the upload routes with their own limits,
// the overlay socket, and the access rules of the route table.
//
//   ServerStartOptions options;
//   options.tables = api_tables;
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "server/routes/app_router.hpp"

namespace corvalith::server {

struct RouteHandler {
  std::string_view method;
  std::string_view path;  // exactly as in the route table
  Handler handler;
};

// A handler for a method and path that the route table lacks, or two for one,
// is a programming error.
[[nodiscard]] std::expected<ApiTables, RouteError> build_api_tables(std::vector<RouteHandler> handlers,
                                                                    Router sockets);

// Clips stay at this computer: no remote device, no other peer.
async::Task<Response> clips_pc_only_guard(Request& request, const Handler& next);

// The route templates, key scopes and remote roles of the route table.
[[nodiscard]] ApiAccessRules api_access_rules();

}  // namespace corvalith::server
