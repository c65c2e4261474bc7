/*
 * Answers Studio requests by reading a JSON body or path segments, building a command from them
 * and handing it to the shared answer helpers. A body or item id that cannot be read ends the
 * route before anything reaches the Studio. The settings routes run two commands, a store and then
 * a read, while the kind routes build no command and call the Studio host directly. The routes
 * hold their state by value, which keeps the references taken by the helpers valid across awaits.
 */
#include "server/routes/studio/studio_command_routes.hpp"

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
  float at = 0;
  bool release = false;
};
CORVALITH_JSON_RECORD(TBarBody);
CORVALITH_JSON_RECORD_FORM(TBarBody, "TBarBody", json::field("at", &TBarBody::at),
                           json::field("release", &TBarBody::release, json::kDefault));

// An absent scene stays an empty optional all the way into SetTopLayer, so "no scene" and an empty
// string remain two different requests.
struct TopLayerBody {
  std::optional<std::string> scene;
};
CORVALITH_JSON_RECORD(TopLayerBody);
CORVALITH_JSON_RECORD_FORM(TopLayerBody, "TopLayerBody", json::field("scene", &TopLayerBody::scene, json::kDefault));

// A settings store, then its view read back: never one without the other.
async::Task<Response> store_then_read(const ServerState& state, studio::StudioCommand store,
                                      studio::StudioCommand read) {
  auto storing = run_studio_command_json(state, std::move(store));
  auto stored = co_await std::move(storing);
  // The read is not run after a failed store, so the client gets the store's own error and not a
  // view of the old settings.
  if (!stored) co_return studio_error_reply(std::move(stored.error()));
  // A failure here answers with an error although the store has already succeeded; nothing takes
  // the store back.
  co_return co_await answer_studio_json(state, std::move(read));
}

enum class KindAsk : std::uint8_t { Options, Defaults };

// The id is checked before the host is looked up, so a malformed kind gets its own error even with
// no Studio there. The check must also stay ahead of the host call, because that call moves kind
// away.
async::Task<Response> kind_route(const ServerState& state, const Request& request, KindAsk ask) {
  std::string kind = path_text(request, "id");
  if (auto checked = engine::check_kind_id(kind); !checked) co_return studio_engine_error_reply(std::move(checked.error()));
  auto host = engine::studio_host_or_unavailable(*state.engine);
  if (!host) co_return studio_engine_error_reply(std::move(host.error()));
  // Only the chosen branch is evaluated, so one host call is made and kind is moved once.
  auto answer = ask == KindAsk::Options ? co_await (*host)->kind_options(std::move(kind))
                                        : co_await (*host)->kind_defaults(std::move(kind));
  // from_host brings the host's result into the engine's error type, which
  // studio_engine_error_reply takes.
  auto value = engine::from_host(std::move(answer));
  if (!value) co_return studio_engine_error_reply(std::move(value.error()));
  co_return studio_value_reply(200, *value);
}

}  // namespace

async::Task<Response> tbar_route(ServerState state, Request& request) {
  auto body = co_await read_json_body<TBarBody>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  co_return co_await answer_studio_json(state, cmd::SetTBar{body->at, body->release});
}

async::Task<Response> privacy_route(ServerState state, Request& request) {
  // Read as a bare json::Value, so no field is checked here; the whole body goes into the command.
  auto body = co_await read_json_body<json::Value>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  co_return co_await store_then_read(state, cmd::SetPrivacy{std::move(*body)}, cmd::Privacy{});
}

async::Task<Response> audio_care_route(ServerState state, Request& request) {
  auto body = co_await read_json_body<json::Value>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  co_return co_await store_then_read(state, cmd::SetAudioCare{std::move(*body)}, cmd::AudioCare{});
}

async::Task<Response> scene_items_route(ServerState state, Request& request) {
  co_return co_await answer_studio_json(state, cmd::ListSceneItems{path_text(request, "scene")});
}

async::Task<Response> source_filters_route(ServerState state, Request& request) {
  co_return co_await answer_studio_json(state, cmd::ListFilters{{path_text(request, "name"), std::nullopt}});
}

async::Task<Response> add_scene_route(ServerState state, Request& request) {
  auto body = co_await read_json_body<NameBody>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // The 201 applies to success alone; a refused command still answers through the error reply.
  co_return co_await answer_studio_json(state, cmd::AddScene{std::move(body->name), body->vertical}, 201);
}

async::Task<Response> ungroup_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto item = item_id_param(request, "id");
  // The error is already a finished plain-text Response and is returned as it is, unlike a body
  // error, which still has to go through studio_error_reply.
  if (!item) co_return std::move(item.error());
  co_return co_await answer_studio_no_content(state, cmd::Ungroup{std::move(scene), *item});
}

async::Task<Response> top_layer_route(ServerState state, Request& request) {
  auto body = co_await read_json_body<TopLayerBody>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  co_return co_await answer_studio_no_content(state, cmd::SetTopLayer{std::move(body->scene)});
}

async::Task<Response> kind_options_route(ServerState state, Request& request) {
  co_return co_await kind_route(state, request, KindAsk::Options);
}

async::Task<Response> kind_defaults_route(ServerState state, Request& request) {
  co_return co_await kind_route(state, request, KindAsk::Defaults);
}

}  // namespace corvalith::server
