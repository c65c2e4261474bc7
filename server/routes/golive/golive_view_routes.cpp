#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/obs/golive_picture.hpp"
#include "engine/golive_tasks/loop/golive_startup.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/obs/golive_page_view.hpp"
#include "engine/obs/new_ingest_key.hpp"
#include "engine/golive_tasks/changes/quality_options.hpp"
#include "engine/obs/obs_stream_target.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/golive/golive_routes.hpp"

namespace corvalith::server {

// The whole go-live state, with what the external OBS says now.
async::Task<Response> golive_view_route(ServerState state, Request& /*request*/) {
  auto building = engine::golive_view(state.engine);
  const auto view = co_await std::move(building);
  co_return json_reply(200, json::value_to_text(engine::golive_view_to_json(view)));
}

// Where an external OBS streams to on this computer, with both pictures' keys.
// The light stream's key stays the program's own.
async::Task<Response> golive_ingest_route(ServerState state, Request& /*request*/) {
  auto asking = engine::golive_ingest_url(state.engine);
  auto main = co_await std::move(asking);
  if (!main) co_return engine_error_reply(std::move(main.error()));
  auto asking_vertical = engine::golive_vertical_ingest_url(state.engine);
  auto vertical = co_await std::move(asking_vertical);
  if (!vertical) co_return engine_error_reply(std::move(vertical.error()));
  json::Value out = json::Value::object();
  out["server"] = std::move(main->address);
  out["key"] = std::move(main->key);
  out["vertical_key"] = std::move(vertical->key);
  co_return json_reply(200, json::value_to_text(out));
}

// A new key for the local ingest; OBS follows it when it streamed here.
async::Task<Response> new_ingest_key_route(ServerState state, Request& /*request*/) {
  auto renewing = engine::new_ingest_key(state.engine);
  if (auto renewed = co_await std::move(renewing); !renewed) co_return engine_error_reply(std::move(renewed.error()));
  co_return Response::empty(204);
}

// Every destination's quality menu; planning only, nothing changes.
async::Task<Response> quality_options_route(ServerState state, Request& /*request*/) {
  auto working = engine::quality_options(state.engine, engine::read_obs_stream_target);
  const auto options = co_await std::move(working);
  co_return json_reply(200, json::value_to_text(json::to_value(options)));
}

// A still of the program picture: the Studio's scene on air, else OBS's.
async::Task<Response> golive_picture_route(ServerState state, Request& /*request*/) {
  auto taking = engine::golive_picture(state.engine);
  auto picture = co_await std::move(taking);
  if (!picture) co_return engine_error_reply(std::move(picture.error()));
  co_return json_reply(200, json::to_text(*picture));
}

}  // namespace corvalith::server
