/*
 * Maps scene switching and removal, Studio Mode, its preview and the recording pause to calls that
 * answer 204 with no body. Scene names for switching and removal come from the path, the other
 * values from a JSON body that must be read before anything is sent. Four routes build a Studio
 * command and share no_content; the pause calls the engine's recording function directly and turns
 * its error into a reply itself.
 */
#include "server/routes/studio/scenes/switch_routes.hpp"

#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "engine/studio_host/outputs/studio_recording.hpp"
#include "server/http/api_error.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

namespace cmd = studio::command;

struct OnBody {
  // Must be present in the body: {} and {"on":"yes"} get 400 instead of falling back to false,
  // while an unknown extra field is ignored.
  bool on = false;
};
CORVALITH_JSON_RECORD(OnBody);
CORVALITH_JSON_RECORD_FORM(OnBody, "OnBody", json::field("on", &OnBody::on))

struct SceneBody {
  std::string scene;
};
CORVALITH_JSON_RECORD(SceneBody);
CORVALITH_JSON_RECORD_FORM(SceneBody, "SceneBody", json::field("scene", &SceneBody::scene))

// The command and its task are locals: a temporary built inside the co_await
// expression was destroyed twice by this compiler.
async::Task<Response> no_content(const ServerState& state, studio::StudioCommand command) {
  // Borrows the state from the awaiting route, whose frame holds it by value, so it stays valid
  // while this is suspended.
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

}  // namespace

async::Task<Response> switch_scene_route(ServerState state, Request& request) {
  // The key must match the {scene} placeholder in the route's pattern below. The name isn't
  // checked here; a bad one comes back as an error from the command.
  studio::StudioCommand command = cmd::SwitchScene{path_text(request, "scene")};
  co_return co_await no_content(state, std::move(command));
}

async::Task<Response> remove_scene_route(ServerState state, Request& request) {
  studio::StudioCommand command = cmd::RemoveScene{path_text(request, "scene")};
  co_return co_await no_content(state, std::move(command));
}

async::Task<Response> studio_mode_route(ServerState state, Request& request) {
  auto read = read_json_body<OnBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  studio::StudioCommand command = cmd::SetStudioMode{body->on};
  co_return co_await no_content(state, std::move(command));
}

async::Task<Response> preview_scene_route(ServerState state, Request& request) {
  auto read = read_json_body<SceneBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  studio::StudioCommand command = cmd::SetPreviewScene{std::move(body->scene)};
  co_return co_await no_content(state, std::move(command));
}

async::Task<Response> record_pause_route(ServerState state, Request& request) {
  auto read = read_json_body<OnBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // Pausing isn't a Studio command, so a stopped Studio gives a different answer here: 422
  // "Nothing is recording." where the other routes give 409.
  auto pausing = engine::studio_set_recording_paused(*state.engine, body->on);
  auto paused = co_await std::move(pausing);
  if (!paused) co_return studio_engine_error_reply(std::move(paused.error()));
  co_return Response::empty(204);
}

// Handlers keep a copy of the state and pass another to the coroutine, so a running request
// doesn't lean on the handler's capture.
void add_switch_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  handlers.push_back({"POST", "/studio/engine/scenes/{scene}/current", [state](Request& r) { return switch_scene_route(state, r); }});
  handlers.push_back({"DELETE", "/studio/engine/scenes/{scene}", [state](Request& r) { return remove_scene_route(state, r); }});
  handlers.push_back({"PUT", "/studio/engine/studio-mode", [state](Request& r) { return studio_mode_route(state, r); }});
  handlers.push_back({"PUT", "/studio/engine/studio-mode/preview", [state](Request& r) { return preview_scene_route(state, r); }});
  handlers.push_back({"POST", "/studio/engine/record/pause", [state](Request& r) { return record_pause_route(state, r); }});
}

}  // namespace corvalith::server
