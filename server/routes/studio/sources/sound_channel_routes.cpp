/*
 * Starts and stops the recording of a single source, and fills or clears a global sound channel.
 * Recording calls the engine directly and returns the value it gives, while both channel routes
 * build the same SetChannel command, with a device to fill the channel and without one to clear
 * it, and answer with no content. The channel is only parsed as an unsigned number here; its
 * limits are not applied in these handlers.
 */
#include "server/routes/studio/sources/sound_channel_routes.hpp"

#include <optional>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "engine/studio_host/outputs/studio_recording.hpp"
#include "server/http/json_body.hpp"
#include "server/http/route_params.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

namespace cmd = studio::command;

struct RecordBody {
  bool on = false;
};
CORVALITH_JSON_RECORD(RecordBody);
// "on" is not marked as optional, so an empty object is refused in spite of the member's initial
// false, and a forgotten field cannot stop a recording.
CORVALITH_JSON_RECORD_FORM(RecordBody, "OnBody", json::field("on", &RecordBody::on))

// A device for a channel; a picture not named hears it.
struct NewChannel {
  std::optional<bool> global_main;
  std::optional<bool> global_vertical;
  std::string kind;
  std::string name;
  json::Value settings;
};
CORVALITH_JSON_RECORD(NewChannel);
// Only kind and name are required. The two picture flags stay empty when absent, so
// put_channel_route can tell "not named" from false.
CORVALITH_JSON_RECORD_FORM(NewChannel, "NewChannel",
                           json::field("global_main", &NewChannel::global_main, json::kDefault),
                           json::field("global_vertical", &NewChannel::global_vertical, json::kDefault),
                           json::field("kind", &NewChannel::kind), json::field("name", &NewChannel::name),
                           json::field("settings", &NewChannel::settings, json::kDefault))

async::Task<Response> record_source_route(ServerState state, Request& request) {
  std::string name = path_text(request, "name");
  auto body = co_await read_json_body<RecordBody>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // The engine's own failure has a different error type from a bad body, hence the two reply
  // helpers in this handler.
  auto recording = engine::studio_record_source(*state.engine, std::move(name), body->on);
  auto recorded = co_await std::move(recording);
  if (!recorded) co_return studio_engine_error_reply(std::move(recorded.error()));
  co_return studio_value_reply(200, *recorded);
}

async::Task<Response> put_channel_route(ServerState state, Request& request) {
  auto channel = u32_param(request, "channel");
  if (!channel) co_return std::move(channel.error());
  auto body = co_await read_json_body<NewChannel>(request);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // Packs the three device fields into one JSON value. Settings that were not sent go along as
  // null under their key.
  json::Value device{{"kind", std::move(body->kind)}, {"name", std::move(body->name)},
                     {"settings", std::move(body->settings)}};
  // A flag not named counts as true: {"global_main":false} beside kind and name gives false for
  // main and true for vertical.
  studio::StudioCommand command = cmd::SetChannel{*channel, std::move(device), body->global_main.value_or(true),
                                                  body->global_vertical.value_or(true), std::nullopt};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> delete_channel_route(ServerState state, Request& request) {
  auto channel = u32_param(request, "channel");
  if (!channel) co_return std::move(channel.error());
  const auto query = query_map(request.query());
  std::optional<studio::PictureChoice> picture;
  // The key is looked for first, so that a query without it leaves picture empty, which takes the
  // channel off both pictures. ?canvas=vertical narrows that to the vertical one.
  if (query.contains("canvas")) {
    auto canvas = query_canvas_param(query);
    if (!canvas) co_return studio_engine_error_reply(std::move(canvas.error()));
    picture = *canvas == Canvas::Vertical ? studio::PictureChoice::Vertical : studio::PictureChoice::Main;
  }
  // No device and both flags false make this a removal; picture says from where.
  studio::StudioCommand command = cmd::SetChannel{*channel, std::nullopt, false, false, picture};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

}  // namespace

void add_sound_channel_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  bind_studio_route(state, handlers, "POST", "/studio/engine/sources/{name}/record", record_source_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/channels/{channel}", put_channel_route);
  bind_studio_route(state, handlers, "DELETE", "/studio/engine/channels/{channel}", delete_channel_route);
}

}  // namespace corvalith::server
