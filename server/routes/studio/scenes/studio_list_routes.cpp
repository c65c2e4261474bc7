/*
 * Binds seven paths to one coroutine template, instantiated per command type, so a row in the
 * table is all that tells one route from another. A request runs its instance, which builds an
 * empty command and awaits the Studio's JSON answer.
 */
#include "server/routes/studio/scenes/studio_list_routes.hpp"

#include <utility>

#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

namespace cmd = studio::command;

template <class Command>
async::Task<Response> unit_command_route(ServerState state, Request&) {
  // The task gets a statement of its own, which keeps the Command{} temporary out of the co_await
  // expression; switch_routes.cpp records why that matters.
  auto answering = answer_studio_json(state, Command{});
  co_return co_await std::move(answering);
}

}  // namespace

void add_studio_list_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  bind_studio_route(state, handlers, "GET", "/studio/engine/scenes", unit_command_route<cmd::ScenesState>);
  bind_studio_route(state, handlers, "GET", "/studio/engine/sources", unit_command_route<cmd::ListSources>);
  bind_studio_route(state, handlers, "GET", "/studio/engine/audio-care", unit_command_route<cmd::AudioCare>);
  bind_studio_route(state, handlers, "GET", "/studio/engine/privacy", unit_command_route<cmd::Privacy>);
  bind_studio_route(state, handlers, "GET", "/studio/engine/history", unit_command_route<cmd::History>);
  bind_studio_route(state, handlers, "POST", "/studio/engine/undo", unit_command_route<cmd::Undo>);
  bind_studio_route(state, handlers, "POST", "/studio/engine/redo", unit_command_route<cmd::Redo>);
}

}  // namespace corvalith::server
