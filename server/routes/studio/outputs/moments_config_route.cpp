/*
 * Serves one path with two methods. The GET answers from the settings the engine holds in memory;
 * the PUT reads a patch, awaits the engine's change and answers with the settings that call
 * returned.
 */
#include "server/routes/studio/outputs/moments_config_route.hpp"

#include <utility>

#include "base/json/json.hpp"
#include "engine/studio/moments_config_change.hpp"
#include "engine/studio/studio_tools.hpp"
#include "server/http/api_error.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

async::Task<Response> change_moments_config_route(ServerState state, Request& request) {
  // An object of any members: a body of another shape is the extractor's refusal.
  auto read = read_json_body<engine::MomentsPatch>(request);
  auto patch = co_await std::move(read);
  if (!patch) co_return api_error_response(std::move(patch.error()));
  // The patch is moved into the engine, which does all the checking of members; nothing here looks
  // inside it.
  auto changing = engine::change_moments_config(*state.engine, std::move(*patch));
  auto changed = co_await std::move(changing);
  if (!changed) co_return engine_error_reply(std::move(changed.error()));
  co_return json_reply(200, json::to_text(*changed));
}

void add_moments_config_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  // This lambda is itself a coroutine and reads state from its closure, so the stored handler must
  // stay alive until the task is done. The PUT handler passes state by value, and its task holds
  // its own copy.
  handlers.push_back({"GET", "/moments/config", [state](Request&) -> async::Task<Response> {
                        co_return json_reply(200, json::to_text(state.engine->studio().moments()));
                      }});
  handlers.push_back({"PUT", "/moments/config", [state](Request& r) { return change_moments_config_route(state, r); }});
}

}  // namespace corvalith::server
