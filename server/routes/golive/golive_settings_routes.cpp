#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "engine/golive_tasks/changes/advanced_change.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/golive/golive_answers.hpp"
#include "server/routes/golive/golive_bodies.hpp"
#include "server/routes/golive/golive_routes.hpp"

namespace corvalith::server {

async::Task<Response> vertical_source_route(ServerState state, Request& request) {
  return saved_config_route<SourceBody>(
      std::move(state), request,
      [](engine::Engine& e, Request&, SourceBody b) { return engine::set_vertical_source(e, b.source); });
}

async::Task<Response> vertical_cut_route(ServerState state, Request& request) {
  return saved_config_route<golive::CutConfig>(
      std::move(state), request,
      [](engine::Engine& e, Request&, golive::CutConfig b) { return engine::set_vertical_cut(e, std::move(b)); });
}

// Members left out take their defaults, not the saved values: the body is
// the whole of the advanced settings.
async::Task<Response> advanced_route(ServerState state, Request& request) {
  return saved_config_route<golive::Advanced>(
      std::move(state), request,
      [](engine::Engine& e, Request&, golive::Advanced b) {
        return engine::set_golive_advanced(e.shared_from_this(), std::move(b));
      });
}

}  // namespace corvalith::server
