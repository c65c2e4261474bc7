#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/golive_config/golive_config_ops.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/golive/golive_answers.hpp"
#include "server/routes/golive/golive_bodies.hpp"
#include "server/routes/golive/golive_routes.hpp"

namespace corvalith::server {

async::Task<Response> vertical_source_route(ServerState state, Request& request) {
  auto read = read_json_body<SourceBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto setting = engine::set_vertical_source(*state.engine, body->source);
  co_return saved_config_reply(co_await std::move(setting));
}

async::Task<Response> vertical_cut_route(ServerState state, Request& request) {
  auto read = read_json_body<golive::CutConfig>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto setting = engine::set_vertical_cut(*state.engine, std::move(*body));
  co_return saved_config_reply(co_await std::move(setting));
}

// Members left out take their defaults, not the saved values: the body is
// the whole of the advanced settings.
async::Task<Response> advanced_route(ServerState state, Request& request) {
  auto read = read_json_body<golive::Advanced>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto setting = engine::set_golive_advanced(*state.engine, std::move(*body));
  co_return saved_config_reply(co_await std::move(setting));
}

}  // namespace corvalith::server
