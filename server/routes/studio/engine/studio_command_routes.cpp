/*
 * Turns HTTP requests into Studio commands and the Studio's answers into replies. A route first
 * reads its path values or body and answers at once if the reading fails, then builds a command
 * and hands it to a helper: answer_json for a value, answer_no_content for an empty reply,
 * store_then_read for a settings write followed by a read. The two source kind routes build no
 * command; kind_route asks the Studio host directly.
 */
#include "server/routes/studio/engine/studio_command_routes.hpp"

#include <optional>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "engine/studio_host/studio_field_help.hpp"
#include "engine/studio_host/studio_host_errors.hpp"
#include "engine/studio_host/studio_host_slot.hpp"
#include "server/http/json_body.hpp"
#include "server/http/request_bodies.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

namespace cmd = studio::command;

struct TBarBody {
  // The 0 is only a starting value: "at" has no kDefault in the form below, so a body such as
  // {"release":true} is refused instead of moving the bar to 0.
  float at = 0;
  bool release = false;
};
CORVALITH_JSON_RECORD(TBarBody);
CORVALITH_JSON_RECORD_FORM(TBarBody, "TBarBody", json::field("at", &TBarBody::at),
                           json::field("release", &TBarBody::release, json::kDefault));

struct TopLayerBody {
  // A missing "scene" and a null one both leave this empty, and both are accepted.
  std::optional<std::string> scene;
};
CORVALITH_JSON_RECORD(TopLayerBody);
CORVALITH_JSON_RECORD_FORM(TopLayerBody, "TopLayerBody", json::field("scene", &TopLayerBody::scene, json::kDefault));

// A settings store, then its view read back: never one without the other.
async::Task<Response> store_then_read(const ServerState& state, studio::StudioCommand store,
                                      studio::StudioCommand read) {
  auto storing = run_studio_command_json(state, std::move(store));
  auto stored = co_await std::move(storing);
  // A refused store answers with its own error and the read is skipped. After a good store the
  // read runs second, so the reply shows the settings as the Studio now holds them.
  if (!stored) co_return studio_error_reply(std::move(stored.error()));
  auto reading = answer_studio_json(state, std::move(read));
  co_return co_await std::move(reading);
}

// Commands are built into locals before the await: no temporary lives across it.
async::Task<Response> answer_json(const ServerState& state, studio::StudioCommand command, unsigned status = 200) {
  auto answering = answer_studio_json(state, std::move(command), status);
  co_return co_await std::move(answering);
}

async::Task<Response> answer_no_content(const ServerState& state, studio::StudioCommand command) {
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

enum class KindAsk : std::uint8_t { Options, Defaults };

// Both references must outlive the task, so a caller has to await it to its end. The routes below
// do, and they hold state by value in their own frame.
async::Task<Response> kind_route(const ServerState& state, const Request& request, KindAsk ask) {
  std::string kind = path_text(request, "id");
  // Comes before the host is looked up, so a malformed id gets its own error even where no Studio
  // runs.
  if (auto checked = engine::check_kind_id(kind); !checked) co_return studio_engine_error_reply(std::move(checked.error()));
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return studio_engine_error_reply(std::move(host.error()));
  // Only the chosen branch runs, so kind is moved once. For /kinds/color_source/defaults the host
  // gets kind_defaults with "color_source".
  auto asking = ask == KindAsk::Options ? (*host)->kind_options(std::move(kind)) : (*host)->kind_defaults(std::move(kind));
  auto answer = co_await std::move(asking);
  // The host's answer is either a value or a failure; from_host turns the failure into an engine
  // error that the reply helper understands.
  auto value = engine::from_host(std::move(answer));
  if (!value) co_return studio_engine_error_reply(std::move(value.error()));
  co_return studio_value_reply(200, *value);
}

}  // namespace

async::Task<Response> tbar_route(ServerState state, Request& request) {
  auto body = co_await read_json_body<TBarBody>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // The range isn't checked here: an "at" of 1.5 gets through the body read and is refused after
  // the command is handed on, with "at: 0 to 1.".
  studio::StudioCommand command = cmd::SetTBar{body->at, body->release};
  auto answering = answer_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> privacy_route(ServerState state, Request& request) {
  // Read as plain JSON, so any valid document passes this step. Its shape is judged later: "[]"
  // parses here and is then refused as no privacy object.
  auto body = co_await read_json_body<json::Value>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  studio::StudioCommand store = cmd::SetPrivacy{std::move(*body)};
  auto answering = store_then_read(state, std::move(store), cmd::Privacy{});
  co_return co_await std::move(answering);
}

async::Task<Response> audio_care_route(ServerState state, Request& request) {
  // Accepts any JSON here too; a bare 3 or an oversized object is turned down only once the
  // command is handed on.
  auto body = co_await read_json_body<json::Value>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  studio::StudioCommand store = cmd::SetAudioCare{std::move(*body)};
  auto answering = store_then_read(state, std::move(store), cmd::AudioCare{});
  co_return co_await std::move(answering);
}

async::Task<Response> scene_items_route(ServerState state, Request& request) {
  // The path text arrives decoded, so "Main%20Scene" names the scene "Main Scene".
  studio::StudioCommand command = cmd::ListSceneItems{path_text(request, "scene")};
  auto answering = answer_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> source_filters_route(ServerState state, Request& request) {
  // The inner braces fill a two-part target; the path supplies only the name, so the second part
  // stays empty.
  studio::StudioCommand command = cmd::ListFilters{{path_text(request, "name"), std::nullopt}};
  auto answering = answer_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> add_scene_route(ServerState state, Request& request) {
  auto body = co_await read_json_body<NameBody>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  studio::StudioCommand command = cmd::AddScene{std::move(body->name), body->vertical};
  // Success is 201 even when the Studio returns null, which is then sent as the text "null".
  auto answering = answer_json(state, std::move(command), 201);
  co_return co_await std::move(answering);
}

async::Task<Response> ungroup_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto item = item_id_param(request, "id");
  // This error is already a finished reply, so it's returned as it is, without studio_error_reply.
  // An id like "12x" gets a plain-text 400 this way.
  if (!item) co_return std::move(item.error());
  studio::StudioCommand command = cmd::Ungroup{std::move(scene), *item};
  auto answering = answer_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> top_layer_route(ServerState state, Request& request) {
  auto body = co_await read_json_body<TopLayerBody>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // An empty scene is passed on as empty and not swapped for a default, so the command itself
  // carries "no scene".
  studio::StudioCommand command = cmd::SetTopLayer{std::move(body->scene)};
  auto answering = answer_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> kind_options_route(ServerState state, Request& request) {
  auto answering = kind_route(state, request, KindAsk::Options);
  co_return co_await std::move(answering);
}

async::Task<Response> kind_defaults_route(ServerState state, Request& request) {
  auto answering = kind_route(state, request, KindAsk::Defaults);
  co_return co_await std::move(answering);
}

}  // namespace corvalith::server
