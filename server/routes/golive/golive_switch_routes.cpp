/*
 * Answers the go-live page's requests that switch a saved setting, change one destination's
 * quality or list the network links. Each on/off handler names a body type and a small function
 * that makes the engine call, and hands both to saved_config_route, which runs the request. The
 * quality handler reads its body, awaits the change and builds its answer itself. The networks
 * handler uses neither the engine nor the request.
 */
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/golive_tasks/changes/destination_quality.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "engine/golive_tasks/loop/golive_status.hpp"
#include "engine/obs/golive_page_view.hpp"
#include "golive/net/network_links.hpp"
#include "server/http/json_body.hpp"
#include "server/http/request_bodies.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/golive/golive_answers.hpp"
#include "server/routes/golive/golive_bodies.hpp"
#include "server/routes/golive/golive_routes.hpp"

namespace corvalith::server {

async::Task<Response> protection_route(ServerState state, Request& request) {
  return saved_config_route<OnBody>(
      std::move(state), request,
      [](engine::Engine& e, Request&, OnBody b) { return engine::set_golive_protection(e, b.on); });
}

async::Task<Response> aitum_route(ServerState state, Request& request) {
  return saved_config_route<AitumBody>(
      std::move(state), request,
      [](engine::Engine& e, Request&, AitumBody b) { return engine::set_aitum_ok(e, b.ok); });
}

async::Task<Response> auto_quality_route(ServerState state, Request& request) {
  return saved_config_route<OnBody>(
      std::move(state), request,
      [](engine::Engine& e, Request&, OnBody b) { return engine::set_auto_quality(e, b.on); });
}

async::Task<Response> enhanced_route(ServerState state, Request& request) {
  return saved_config_route<OnBody>(std::move(state), request, [](engine::Engine& e, Request& r, OnBody b) {
    // The path must carry an id: the parameter is dereferenced as it is, here and in the light and
    // quality handlers.
    return engine::set_destination_enhanced(e, *r.param("id"), b.on);
  });
}

async::Task<Response> light_route(ServerState state, Request& request) {
  return saved_config_route<OnBody>(std::move(state), request, [](engine::Engine& e, Request& r, OnBody b) {
    return engine::set_destination_light(e, std::string(*r.param("id")), b.on);
  });
}

// A quality of the destination's own, or the main stream's; answered with the
// go-live view, which shows what the change did to the plan.
async::Task<Response> quality_route(ServerState state, Request& request) {
  auto read = read_json_body<QualityBody>(request);
  auto body = co_await std::move(read);
  // A body that can't be read ends the request here, before the engine is asked to change
  // anything.
  if (!body) co_return api_error_response(std::move(body.error()));
  auto switching = engine::switch_destination_quality(*state.engine, std::string(*request.param("id")),
                                                      quality_of(*body), golive::kLightNotGiven);
  if (auto saved = co_await std::move(switching); !saved) co_return engine_error_reply(std::move(saved.error()));
  // The view is started only once the change has been awaited and has succeeded, so it can't show
  // the plan from before.
  auto building = engine::golive_view(state.engine);
  const auto view = co_await std::move(building);
  co_return json_reply(200, json::value_to_text(engine::golive_view_to_json(view)));
}

// The computer's IPv4 connections a bonded stream may go out through.
async::Task<Response> networks_route(ServerState /*state*/, Request& /*request*/) {
  // Made an array from the start, so a computer with no links to list answers [] and not null.
  json::Value out = json::Value::array();
  for (const auto& link : golive::list_interfaces()) {
    json::Value row = json::Value::object();
    row["name"] = link.name;
    row["ip"] = golive::ip_text(link.address);
    out.push_back(std::move(row));
  }
  co_return json_reply(200, json::value_to_text(out));
}

}  // namespace corvalith::server
