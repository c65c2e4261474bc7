#include "server/routes/studio/engine/projector_routes.hpp"

#include <memory>
#include <string>
#include <utility>

#include "engine/engine.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"
#include "studio/session/projectors.hpp"

namespace corvalith::server {

namespace {

async::Task<Response> open_projector_route(ServerState state, Request& request) {
  auto reading = read_json_body<studio::ProjectorReq>(request);
  auto body = co_await std::move(reading);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  if (auto checked = studio::check_projector_req(*body); !checked) {
    co_return studio_error_reply(api_error(400, "invalid", std::string(studio::to_text(checked.error()))));
  }
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return studio_engine_error_reply(std::move(host.error()));
  std::shared_ptr<studio::StudioHost> held = std::move(*host);
  auto opening = held->open_projector(std::move(*body));
  auto opened = engine::from_host(co_await std::move(opening));
  held.reset();
  if (!opened) co_return studio_engine_error_reply(std::move(opened.error()));
  co_return studio_value_reply(201, *opened);
}

async::Task<Response> close_projectors_route(ServerState state, Request& /*request*/) {
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return studio_engine_error_reply(std::move(host.error()));
  std::shared_ptr<studio::StudioHost> held = std::move(*host);
  auto closing = held->close_projectors();
  auto closed = engine::from_host(co_await std::move(closing));
  held.reset();
  if (!closed) co_return studio_engine_error_reply(std::move(closed.error()));
  co_return Response::empty(204);
}

}  // namespace

void add_projector_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  bind_studio_route(state, handlers, "POST", "/studio/engine/projectors", open_projector_route);
  bind_studio_route(state, handlers, "DELETE", "/studio/engine/projectors", close_projectors_route);
}

}  // namespace corvalith::server
