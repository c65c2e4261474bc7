/*
 * Serves the show settings over HTTP. A read answers the engine's copy in force; a change parses
 * the body into a patch, hands it to the settings code and answers the settings that come back. A
 * body that fails to parse goes out as an API error before the engine is touched, while a patch
 * that is refused goes out as an engine error.
 */
#include "server/routes/show/show_config_routes.hpp"

#include <utility>

#include "base/json/json.hpp"
#include "engine/studio/studio_tools.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "show/settings/show_settings.hpp"

namespace corvalith::server {

namespace {

async::Task<Response> read_show_config_route(ServerState state) {
  co_return json_reply(200, json::to_text(state.engine->studio().show()));
}

async::Task<Response> change_show_config_route(ServerState state, Request& request) {
  // An object of any members: a body of another shape is the extractor's refusal.
  auto read = read_json_body<show::ShowPatch>(request);
  auto patch = co_await std::move(read);
  if (!patch) co_return api_error_response(std::move(patch.error()));
  auto changing = show::patch_show_settings(*state.engine, std::move(*patch));
  auto changed = co_await std::move(changing);
  if (!changed) co_return engine_error_reply(std::move(changed.error()));
  co_return json_reply(200, json::to_text(*changed));
}

}  // namespace

void add_show_config_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  // The lambda holds its own copy of state and passes it by value, so the coroutine's frame keeps
  // it across suspensions.
  handlers.push_back({"GET", "/show/config", [state](Request&) { return read_show_config_route(state); }});
  handlers.push_back({"PUT", "/show/config", [state](Request& r) { return change_show_config_route(state, r); }});
}

}  // namespace corvalith::server
