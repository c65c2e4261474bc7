#include "server/routes/core/bot_modules_routes.hpp"

#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/studio/bot_modules_change.hpp"
#include "engine/studio/studio_tools.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

// Both answers list the modules, and each module's members, in name order.
async::Task<Response> read_modules_route(ServerState state, Request&) {
  co_return json_reply(200, json::value_to_text(json::to_value(state.engine->studio().modules())));
}

async::Task<Response> change_modules_route(ServerState state, Request& request) {
  // An object of any members: a body of another shape is the extractor's refusal.
  auto read = read_json_body<engine::ModulesPatch>(request);
  auto patch = co_await std::move(read);
  if (!patch) co_return api_error_response(std::move(patch.error()));
  auto changing = engine::change_bot_modules(*state.engine, std::move(*patch));
  auto changed = co_await std::move(changing);
  if (!changed) co_return engine_error_reply(std::move(changed.error()));
  co_return json_reply(200, json::value_to_text(json::to_value(*changed)));
}

}  // namespace corvalith::server
