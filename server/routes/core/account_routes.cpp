#include "server/routes/core/account_routes.hpp"

#include "engine/accounts/disconnect_account.hpp"
#include "server/http/route_params.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

async::Task<Response> disconnect_account_route(ServerState state, Request& request) {
  auto platform = parse_platform_param(*request.param("platform"));
  if (!platform) co_return api_error_response(std::move(platform.error()));
  auto disconnect = engine::disconnect_account(state.engine, *platform);
  auto done = co_await std::move(disconnect);
  if (!done) co_return engine_error_reply(std::move(done.error()));
  co_return Response::empty(204);
}

}  // namespace corvalith::server
