#include "server/routes/core/account_routes.hpp"

#include "base/json/json.hpp"
#include "engine/accounts/connect_platform_account.hpp"
#include "engine/accounts/disconnect_account.hpp"
#include "server/http/route_params.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

// Every platform the program names, tips and itself included: those two are
// refused by the sign-in itself.
std::optional<core::Platform> any_platform(std::string_view text) {
  using core::Platform;
  for (Platform p : {Platform::Twitch, Platform::Youtube, Platform::Kick, Platform::Facebook, Platform::Tips,
                     Platform::Corvalith}) {
    if (core::platform_name(p) == text) return p;
  }
  return std::nullopt;
}

}  // namespace

async::Task<Response> connect_account_route(ServerState state, Request& request) {
  auto platform = any_platform(*request.param("platform"));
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
