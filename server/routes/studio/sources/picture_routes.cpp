#include "server/routes/studio/sources/picture_routes.hpp"

#include <string>
#include <utility>

#include "server/routes/core/route_answers.hpp"
#include "server/routes/studio/sources/picture_query.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

namespace cmd = studio::command;

async::Task<Response> source_picture_route(ServerState state, Request& request) {
  auto query = read_picture_query(request.query());
  if (!query) co_return query_refusal_reply(query.error());
  cmd::Picture picture{{path_text(request, "name"), std::nullopt}, query->w, query->filters, {}};
  // A scene and an item together ask for that item, expected to show this source.
  if (query->scene && query->item) {
    picture.source = std::move(picture.target.name);
    picture.target = {std::move(*query->scene), *query->item};
  }
  studio::StudioCommand command = std::move(picture);
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> item_picture_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto item = item_id_param(request, "id");
  if (!item) co_return std::move(item.error());
  auto query = read_picture_query(request.query());
  if (!query) co_return query_refusal_reply(query.error());
  studio::StudioCommand command = cmd::Picture{{std::move(scene), *item}, query->w, query->filters, {}};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

}  // namespace

void add_picture_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  bind_studio_route(state, handlers, "GET", "/studio/engine/sources/{name}/picture", source_picture_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/scenes/{scene}/items/{id}/picture", item_picture_route);
}

}  // namespace corvalith::server
