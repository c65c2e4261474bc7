/*
 * Turns seven HTTP routes into operations on the Studio library and turns the results back into
 * replies. A route with a body first runs body_of, which yields either the parsed body or a
 * finished error response. The route then builds one shelf_op value and passes it, with the path's
 * kind, to call, which awaits the engine and replies with an error, an empty 204 or JSON. Kind, id
 * and name are passed on as they arrive, without checks here.
 */
#include "server/routes/studio/library/library_routes.hpp"

#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "engine/tasks/studio_library.hpp"
#include "server/http/json_body.hpp"
#include "server/http/request_bodies.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

namespace op = studio::shelf_op;

struct CreateBody {
  std::string name;
  // May be left out of the JSON: {"name":"A"} leaves it false, and the new entry then isn't made
  // as a copy.
  bool copy = false;
};
CORVALITH_JSON_RECORD(CreateBody);
CORVALITH_JSON_RECORD_FORM(CreateBody, "LibraryCreateBody", json::field("name", &CreateBody::name),
                           json::field("copy", &CreateBody::copy, json::kDefault))

struct IdBody {
  std::string id;
};
CORVALITH_JSON_RECORD(IdBody);
CORVALITH_JSON_RECORD_FORM(IdBody, "LibraryIdBody", json::field("id", &IdBody::id))

struct ImportBody {
  std::string name;
  // Taken as a raw JSON value, so even a list or an empty object gets past this reader; its shape
  // is judged after the hand-off to the engine.
  json::Value doc;
};
CORVALITH_JSON_RECORD(ImportBody);
CORVALITH_JSON_RECORD_FORM(ImportBody, "LibraryImportBody", json::field("name", &ImportBody::name),
                           json::field("doc", &ImportBody::doc))

std::string param(const Request& request, std::string_view name) {
  // A parameter the path lacks becomes an empty string, so callers never dereference a null
  // pointer.
  const std::string* value = request.param(name);
  return value != nullptr ? *value : std::string();
}

// Holds state by reference across the await, so it must be awaited by a coroutine that keeps its
// own ServerState, as the routes below do by taking it by value.
async::Task<Response> call(const ServerState& state, std::string kind, studio::ShelfOp request, unsigned status) {
  auto calling = engine::studio_library_call(state.engine, std::move(kind), std::move(request));
  auto done = co_await std::move(calling);
  if (!done) co_return engine_error_reply(std::move(done.error()));
  // A successful result is dropped here: 204 carries no body, whatever the engine returned.
  if (status == 204) co_return Response::empty(204);
  co_return json_reply(status, json::value_to_text(*done));
}

// On a bad body the error side is already a complete Response, which the route returns unchanged
// without calling the engine.
template <class Body>
async::Task<std::expected<Body, Response>> body_of(Request& request) {
  auto read = read_json_body<Body>(request);
  auto body = co_await std::move(read);
  if (!body) co_return std::unexpected(api_error_response(std::move(body.error())));
  co_return std::move(*body);
}

async::Task<Response> list_route(ServerState state, Request& request) {
  auto answering = call(state, param(request, "kind"), op::List{}, 200);
  co_return co_await std::move(answering);
}

async::Task<Response> create_route(ServerState state, Request& request) {
  auto reading = body_of<CreateBody>(request);
  auto body = co_await std::move(reading);
  if (!body) co_return std::move(body.error());
  auto answering = call(state, param(request, "kind"), op::Create{std::move(body->name), body->copy}, 201);
  co_return co_await std::move(answering);
}

async::Task<Response> current_route(ServerState state, Request& request) {
  auto reading = body_of<IdBody>(request);
  auto body = co_await std::move(reading);
  if (!body) co_return std::move(body.error());
  auto answering = call(state, param(request, "kind"), op::Switch{std::move(body->id)}, 200);
  co_return co_await std::move(answering);
}

async::Task<Response> import_route(ServerState state, Request& request) {
  auto reading = body_of<ImportBody>(request);
  auto body = co_await std::move(reading);
  if (!body) co_return std::move(body.error());
  auto answering = call(state, param(request, "kind"), op::Import{std::move(body->name), std::move(body->doc)}, 201);
  co_return co_await std::move(answering);
}

async::Task<Response> rename_route(ServerState state, Request& request) {
  auto reading = body_of<NameBody>(request);
  auto body = co_await std::move(reading);
  if (!body) co_return std::move(body.error());
  auto answering =
      call(state, param(request, "kind"), op::Rename{param(request, "id"), std::move(body->name)}, 204);
  co_return co_await std::move(answering);
}

async::Task<Response> delete_route(ServerState state, Request& request) {
  auto answering = call(state, param(request, "kind"), op::Delete{param(request, "id")}, 204);
  co_return co_await std::move(answering);
}

async::Task<Response> export_route(ServerState state, Request& request) {
  auto answering = call(state, param(request, "kind"), op::Export{param(request, "id")}, 200);
  co_return co_await std::move(answering);
}

}  // namespace

void add_library_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  using Route = async::Task<Response> (*)(ServerState, Request&);
  struct Mount {
    std::string_view method, path;
    Route route;
  };
  // No two rows match the same request: after the kind, import has one segment and rename has two,
  // and current is the only PUT.
  constexpr Mount kMounts[] = {
      {"GET", "/studio/engine/library/{kind}", list_route},
      {"POST", "/studio/engine/library/{kind}", create_route},
      {"PUT", "/studio/engine/library/{kind}/current", current_route},
      {"POST", "/studio/engine/library/{kind}/import", import_route},
      {"DELETE", "/studio/engine/library/{kind}/{id}", delete_route},
      {"POST", "/studio/engine/library/{kind}/{id}/rename", rename_route},
      {"GET", "/studio/engine/library/{kind}/{id}/export", export_route},
  };
  for (const auto& m : kMounts) {
    // The handler keeps its own copies of the state and the function pointer, because kMounts is
    // gone once this function returns and the handlers run later.
    const Route route = m.route;
    handlers.push_back({m.method, m.path, [state, route](Request& r) { return route(state, r); }});
  }
}

}  // namespace corvalith::server
