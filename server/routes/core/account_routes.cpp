/*
 * Both handlers turn the platform name from the path into a platform, await one engine operation
 * and translate its result into a reply. A name that doesn't parse is refused before the engine is
 * called.
 */
#include "server/routes/core/account_routes.hpp"

#include "base/json/json.hpp"
#include "engine/accounts/connect_platform_account.hpp"
#include "engine/accounts/disconnect_account.hpp"
#include "server/http/route_params.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

// The route's path must have a platform parameter, as its pointer is dereferenced directly.
async::Task<Response> connect_account_route(ServerState state, Request& request) {
  // Tips and the program itself have no sign-in: refused as any other name.
  auto platform = parse_platform_param(*request.param("platform"));
  // The parser's own error is dropped for one fixed sentence, where disconnecting passes that
  // error on.
  if (!platform) co_return invalid_reply("That isn't a platform you can sign in to.");
  auto connecting = engine::connect_platform_account(state.engine, *platform);
  auto started = co_await std::move(connecting);
  if (!started) co_return engine_error_reply(std::move(started.error()));
  co_return json_reply(200, json::to_text(*started));
}

async::Task<Response> disconnect_account_route(ServerState state, Request& request) {
  auto platform = parse_platform_param(*request.param("platform"));
  if (!platform) co_return api_error_response(std::move(platform.error()));
  auto disconnect = engine::disconnect_account(state.engine, *platform);
  auto done = co_await std::move(disconnect);
  if (!done) co_return engine_error_reply(std::move(done.error()));
  co_return Response::empty(204);
}

}  // namespace corvalith::server
