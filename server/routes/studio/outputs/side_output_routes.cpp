/*
 * Connects the virtual camera, the NDI output and the recording's chapter and split commands to
 * the engine. Each route reads its body if it has one, starts one engine operation and awaits it.
 * The camera and NDI routes share value_or_error and answer with the engine's JSON; the two
 * recording routes answer 204 without a body. The functions become reachable through the handler
 * list filled at the end.
 */
#include "server/routes/studio/outputs/side_output_routes.hpp"

#include <optional>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "engine/studio_host/outputs/studio_ndi_output.hpp"
#include "engine/studio_host/outputs/studio_recording.hpp"
#include "engine/studio_host/outputs/studio_virtual_camera.hpp"
#include "server/http/api_error.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

// Names are passed on as sent: the engine checks them, never trims them.
struct CameraBody {
  bool on = false;
  // Kept optional down to the engine, so a source that isn't given stays different from an empty
  // name.
  std::optional<std::string> source;
};
CORVALITH_JSON_RECORD(CameraBody);
CORVALITH_JSON_RECORD_FORM(CameraBody, "CameraBody", json::field("on", &CameraBody::on),
                           json::field("source", &CameraBody::source))

struct CameraSetupBody {
  bool every_app = false;
};
CORVALITH_JSON_RECORD(CameraSetupBody);
CORVALITH_JSON_RECORD_FORM(CameraSetupBody, "CameraSetupBody", json::field("every_app", &CameraSetupBody::every_app))

struct NdiBody {
  bool on = false;
  // Optional for the same reason as the camera's source: the engine receives either no name or the
  // exact text.
  std::optional<std::string> name;
};
CORVALITH_JSON_RECORD(NdiBody);
CORVALITH_JSON_RECORD_FORM(NdiBody, "NdiBody", json::field("on", &NdiBody::on), json::field("name", &NdiBody::name))

struct ChapterBody {
  std::string name;  // empty: the recording numbers the mark
};
CORVALITH_JSON_RECORD(ChapterBody);
// The default makes {} a valid body: the name stays empty and the chapter is still added, with its
// number as the mark.
CORVALITH_JSON_RECORD_FORM(ChapterBody, "ChapterBody", json::field("name", &ChapterBody::name, json::kDefault))

Response value_or_error(engine::EngineResult<json::Value> answer) {
  // The result is taken by value, so its error can be moved out into the reply.
  if (!answer) return engine_error_reply(std::move(answer.error()));
  return json_reply(200, json::value_to_text(*answer));
}

}  // namespace

async::Task<Response> virtual_camera_route(ServerState state, Request& request) {
  auto read = read_json_body<CameraBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // The flag is copied and the source moved, so body->source must not be read after this line.
  auto setting = engine::studio_set_virtual_camera(*state.engine, body->on, std::move(body->source));
  // The reply is built only once the engine's task has finished, from the value or error it gave.
  co_return value_or_error(co_await std::move(setting));
}

// Only reads how the camera is set up; the request has nothing to give and stays unnamed.
async::Task<Response> camera_setup_route(ServerState state, Request& /*request*/) {
  auto reading = engine::studio_virtual_camera_setup(*state.engine);
  co_return value_or_error(co_await std::move(reading));
}

async::Task<Response> setup_camera_route(ServerState state, Request& request) {
  auto read = read_json_body<CameraSetupBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // The body's one flag goes to the engine unchanged, and the reply is the engine's own
  // description of the result.
  auto setting = engine::studio_setup_virtual_camera(*state.engine, body->every_app);
  co_return value_or_error(co_await std::move(setting));
}

async::Task<Response> ndi_output_route(ServerState state, Request& request) {
  auto read = read_json_body<NdiBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  auto setting = engine::studio_set_ndi_output(*state.engine, body->on, std::move(body->name));
  co_return value_or_error(co_await std::move(setting));
}

async::Task<Response> record_chapter_route(ServerState state, Request& request) {
  auto read = read_json_body<ChapterBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // The name is passed even when it is empty, since the empty text itself asks for a numbered
  // mark.
  auto adding = engine::studio_add_record_chapter(*state.engine, std::move(body->name));
  auto added = co_await std::move(adding);
  if (!added) co_return engine_error_reply(std::move(added.error()));
  // A chapter has no value to show, so success is the bare 204 and only a failure carries a body.
  co_return Response::empty(204);
}

// Takes no body: there is nothing to choose about a split, and a failure comes straight from the
// engine.
async::Task<Response> record_split_route(ServerState state, Request&) {
  auto splitting = engine::studio_split_recording(*state.engine);
  auto split = co_await std::move(splitting);
  if (!split) co_return engine_error_reply(std::move(split.error()));
  co_return Response::empty(204);
}

void add_side_output_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  handlers.push_back({"POST", "/studio/engine/virtualcam", [state](Request& r) { return virtual_camera_route(state, r); }});
  // This path is listed twice, and only the method tells reading the setup from carrying it out.
  // The two function names differ just in word order: camera_setup_route reads and
  // setup_camera_route acts, so swapping them would still compile.
  handlers.push_back({"GET", "/studio/engine/virtualcam/setup", [state](Request& r) { return camera_setup_route(state, r); }});
  handlers.push_back({"POST", "/studio/engine/virtualcam/setup", [state](Request& r) { return setup_camera_route(state, r); }});
  handlers.push_back({"POST", "/studio/engine/ndi", [state](Request& r) { return ndi_output_route(state, r); }});
  handlers.push_back({"POST", "/studio/engine/record/chapter", [state](Request& r) { return record_chapter_route(state, r); }});
  handlers.push_back({"POST", "/studio/engine/record/split", [state](Request& r) { return record_split_route(state, r); }});
}

}  // namespace corvalith::server
