#include "server/routes/studio/engine/live_alerts_route.hpp"

#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"
#include "show/watch/live_alerts.hpp"

namespace corvalith::server {

namespace {

struct SilenceAlert {
  std::string id;
};
CORVALITH_JSON_RECORD(SilenceAlert);
CORVALITH_JSON_RECORD_FORM(SilenceAlert, "SilenceAlert", json::field("id", &SilenceAlert::id))

async::Task<Response> silence_alert_route(ServerState state, Request& request) {
  auto read = read_json_body<SilenceAlert>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  if (!show::silence_live_alert(*state.engine, body->id)) {
    co_return studio_engine_error_reply(engine::EngineError::invalid(std::string(show::kMicAlertRule)));
  }
  co_return Response::empty(204);
}

}  // namespace

void add_live_alerts_route(const ServerState& state, std::vector<RouteHandler>& handlers) {
  bind_studio_route(state, handlers, "POST", "/studio/engine/live-alerts/silence", silence_alert_route);
}

}  // namespace corvalith::server
