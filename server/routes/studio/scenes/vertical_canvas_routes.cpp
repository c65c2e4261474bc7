/*
 * Two handlers share one path and each turns a request into one Studio command. The POST reads its
 * JSON body first and answers the read error if that fails, so no command goes out for a body that
 * can't be read; the DELETE has nothing to read. Both end in answer_studio_no_content, which
 * supplies the reply.
 */
#include "server/routes/studio/scenes/vertical_canvas_routes.hpp"

#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

// The name is handed on as sent: the Studio's own name rule judges it.
struct VerticalBody {
  std::string scene;
};
CORVALITH_JSON_RECORD(VerticalBody);
CORVALITH_JSON_RECORD_FORM(VerticalBody, "VerticalBody", json::field("scene", &VerticalBody::scene))

async::Task<Response> vertical_on_route(ServerState state, Request& request) {
  auto read = read_json_body<VerticalBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  auto answering = answer_studio_no_content(state, studio::command::StartVertical{std::move(body->scene)});
  co_return co_await std::move(answering);
}

async::Task<Response> vertical_off_route(ServerState state, Request& /*request*/) {
  auto answering = answer_studio_no_content(state, studio::command::StopVertical{});
  co_return co_await std::move(answering);
}

}  // namespace

void add_vertical_canvas_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  // Each handler keeps its own copy of the state and hands the coroutine another, but the request
  // goes by reference and has to outlive the task.
  handlers.push_back({"POST", "/studio/engine/vertical", [state](Request& r) { return vertical_on_route(state, r); }});
  handlers.push_back({"DELETE", "/studio/engine/vertical", [state](Request& r) { return vertical_off_route(state, r); }});
}

}  // namespace corvalith::server
