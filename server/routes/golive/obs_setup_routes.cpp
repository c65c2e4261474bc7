// Sending an external OBS's stream, and Aitum Vertical's, into the local
// ingest, and putting their own settings back: each answers what OBS then
// shows, or the change's error.
#include <optional>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/obs/obs_setup.hpp"
#include "golive/obs_link_view.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/golive/golive_routes.hpp"

namespace corvalith::server {

namespace {

Response setup_reply(engine::EngineResult<golive::ObsSetupStatus> status) {
  if (!status) return engine_error_reply(std::move(status.error()));
  return json_reply(200, json::value_to_text(golive::obs_setup_status_to_json(*status)));
}

Response vertical_reply(engine::EngineResult<std::optional<golive::VerticalSetupStatus>> status) {
  if (!status) return engine_error_reply(std::move(status.error()));
  return json_reply(200, json::value_to_text(golive::vertical_setup_status_to_json(*status)));
}

}  // namespace

async::Task<Response> obs_setup_route(ServerState state, Request& /*request*/) {
  auto working = engine::point_obs_at_ingest(state.engine);
  co_return setup_reply(co_await std::move(working));
}

async::Task<Response> obs_restore_route(ServerState state, Request& /*request*/) {
  auto working = engine::restore_obs_service(state.engine);
  co_return setup_reply(co_await std::move(working));
}

async::Task<Response> vertical_obs_setup_route(ServerState state, Request& /*request*/) {
  auto working = engine::point_aitum_vertical_at_ingest(state.engine);
  co_return vertical_reply(co_await std::move(working));
}

async::Task<Response> vertical_obs_restore_route(ServerState state, Request& /*request*/) {
  auto working = engine::restore_aitum_vertical(state.engine);
  co_return vertical_reply(co_await std::move(working));
}

}  // namespace corvalith::server
