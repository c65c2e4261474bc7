// The API as the program serves it: every route handler built today, bound
// to the route table, with the overlay socket.
#pragma once

#include <expected>

#include "server/routes/app_router.hpp"

namespace corvalith::server {

[[nodiscard]] std::expected<ApiTables, RouteError> api_tables(const ServerState& state);

}  // namespace corvalith::server
