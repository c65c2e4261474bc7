/*
 * Answers with the engine's status object, completed with the version and port.
 */
#include "server/routes/core/status_route.hpp"

#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "base/version.hpp"
#include "engine/start/app_status.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

async::Task<Response> app_status_route(ServerState state, Request&) {
  auto reading = engine::app_status(*state.engine);
  json::Value status = co_await std::move(reading);
  // Set after the engine's part is in, so these two win over members of the same name.
  status["version"] = std::string(base::version());
  status["port"] = state.config.port;
  co_return json_reply(200, json::value_to_text(status));
}

}  // namespace corvalith::server
