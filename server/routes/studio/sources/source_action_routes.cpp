/*
 * Handles actions on a named source, the sound list of a scene and the filters of a scene item. A
 * handler takes names from the path, reads a JSON body or the canvas from the query where it needs
 * one, and builds a single StudioCommand. Bodies use closed sets of words that become the codes or
 * text the command carries, except for the plug-in filter's word, which is passed on as written.
 * Routes that only change something answer with no content; the others return the Studio's JSON.
 * The three item filter routes share item_filter_command and differ in command type and kind of
 * answer.
 */
#include "server/routes/studio/sources/source_action_routes.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/form.hpp"
#include "server/http/json_body.hpp"
#include "server/http/request_bodies.hpp"
#include "server/http/route_params.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

namespace cmd = studio::command;

enum class WebAction : std::uint8_t { Interact, Stop, Reload };
CORVALITH_JSON_ENUM(WebAction);
// The words stand in the order of the enumerators and are tied to them by nothing else, so a new
// action goes in the same place in both lists.
CORVALITH_JSON_ENUM_FORM(WebAction, "interact", "stop", "reload");

struct WebBody {
  WebAction action = WebAction::Stop;
};
CORVALITH_JSON_RECORD(WebBody);
// The JSON key is "do", which C++ reserves as a keyword, so the member has another name. The field
// is required; the initial Stop does not stand in for a missing one.
CORVALITH_JSON_RECORD_FORM(WebBody, "WebBody", json::field("do", &WebBody::action))

enum class MediaWord : std::uint8_t { Play, Pause, PlayPause, Restart, Stop, Next, Previous };
CORVALITH_JSON_ENUM(MediaWord);
CORVALITH_JSON_ENUM_FORM(MediaWord, "play", "pause", "play_pause", "restart", "stop", "next", "previous");

// Both may be absent or null: an empty body reads the status only.
struct MediaBody {
  std::optional<MediaWord> action;
  // Independent of the action: a body may carry a word, a position, both or neither.
  std::optional<std::int64_t> seek_ms;
};
CORVALITH_JSON_RECORD(MediaBody);
CORVALITH_JSON_RECORD_FORM(MediaBody, "MediaBody", json::kAllDefault, json::field("do", &MediaBody::action),
                           json::field("seek_ms", &MediaBody::seek_ms))

// The word is checked with the other fields, before the Studio is asked.
struct VstBody {
  std::string what;
};
CORVALITH_JSON_RECORD(VstBody);
CORVALITH_JSON_RECORD_FORM(VstBody, "VstBody", json::field("do", &VstBody::what))

std::string_view media_word(MediaWord w) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // newly added one.
  switch (w) {
    case MediaWord::Play: return "play";
    case MediaWord::Pause: return "pause";
    case MediaWord::PlayPause: return "play_pause";
    case MediaWord::Restart: return "restart";
    case MediaWord::Stop: return "stop";
    case MediaWord::Next: return "next";
    case MediaWord::Previous: return "previous";
  }
  // Reached only by a value outside the enumerators, which the function still has to answer with
  // something.
  return "play";
}

// Maps the action to the command's own numeric codes by name, so the order of the enum can change
// without changing what is sent.
std::uint8_t web_action_code(WebAction a) {
  switch (a) {
    case WebAction::Interact: return cmd::kWebInteract;
    case WebAction::Stop: return cmd::kWebStop;
    case WebAction::Reload: return cmd::kWebReload;
  }
  // As in media_word, only a value that is no enumerator gets here, and it counts as a stop.
  return cmd::kWebStop;
}

async::Task<Response> web_route(ServerState state, Request& request) {
  std::string source = path_text(request, "name");
  auto read = read_json_body<WebBody>(request);
  auto body = co_await std::move(read);
  // A body that does not parse, or holds an unknown word, ends the request here, before a command
  // exists.
  if (!body) co_return api_error_response(std::move(body.error()));
  studio::StudioCommand command = cmd::WebSourceAction{std::move(source), web_action_code(body->action)};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> media_route(ServerState state, Request& request) {
  std::string source = path_text(request, "name");
  auto read = read_json_body<MediaBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // Stays empty when no word was sent, so that {} becomes a command with neither action nor
  // position and asks for the status. {"do":"pause"} gives "pause" and no position.
  std::optional<std::string> action;
  if (body->action) action = std::string(media_word(*body->action));
  studio::StudioCommand command = cmd::Media{std::move(source), std::move(action), body->seek_ms};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> rename_route(ServerState state, Request& request) {
  std::string source = path_text(request, "name");
  auto read = read_json_body<NameBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // The path holds the present name and the body the new one; the order of the two fields decides
  // which is which.
  studio::StudioCommand command = cmd::RenameSource{std::move(source), std::move(body->name)};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> vst_action_route(ServerState state, Request& request) {
  std::string source = path_text(request, "name");
  std::string filter = path_text(request, "filter");
  auto read = read_json_body<VstBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // The filter is addressed by two names from the path, its source's and its own, so both must be
  // read as well as the body.
  studio::StudioCommand command = cmd::VstFilter{std::move(source), std::move(filter), std::move(body->what)};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> scene_audio_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  const auto canvas = query_canvas_param(query_map(request.query()));
  // The canvas result is const, so its error is copied into the reply and not moved.
  if (!canvas) co_return studio_engine_error_reply(canvas.error());
  // The canvas becomes a yes or no: true for the vertical one, false for the main one.
  studio::StudioCommand command = cmd::SceneAudio{std::move(scene), *canvas == Canvas::Vertical};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

// An item's filter: found among the item's own filters and its source's.
template <class Command>
std::expected<studio::StudioCommand, Response> item_filter_command(const Request& request) {
  // Builds a filter command for an item from the path alone. Command may be any command type that
  // can be made from a FilterTarget and a filter name, in that order.
  std::string scene = path_text(request, "scene");
  auto item = item_id_param(request, "id");
  // The error is already a full Response, which lets the three callers return it without wrapping.
  if (!item) return std::unexpected(std::move(item.error()));
  // The scene and item id together form the target, where a source's own filter would be addressed
  // by the source's name. The result converts to StudioCommand on return.
  return Command{studio::FilterTarget{std::move(scene), *item}, path_text(request, "filter")};
}

async::Task<Response> item_filter_remove_route(ServerState state, Request& request) {
  auto command = item_filter_command<cmd::RemoveFilter>(request);
  if (!command) co_return std::move(command.error());
  // Removal has nothing to report, so success is an empty reply, while the two reading routes
  // below return JSON.
  auto answering = answer_studio_no_content(state, std::move(*command));
  co_return co_await std::move(answering);
}

async::Task<Response> item_filter_settings_route(ServerState state, Request& request) {
  // The template argument is the only thing that selects settings over options; the path is parsed
  // in the same way for both.
  auto command = item_filter_command<cmd::FilterSettings>(request);
  if (!command) co_return std::move(command.error());
  auto answering = answer_studio_json(state, std::move(*command));
  co_return co_await std::move(answering);
}

async::Task<Response> item_filter_options_route(ServerState state, Request& request) {
  auto command = item_filter_command<cmd::FilterOptions>(request);
  if (!command) co_return std::move(command.error());
  auto answering = answer_studio_json(state, std::move(*command));
  co_return co_await std::move(answering);
}

}  // namespace

// The route patterns must keep the placeholder names name, scene, id and filter, as the handlers
// look their values up by these words.
void add_source_action_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  bind_studio_route(state, handlers, "POST", "/studio/engine/sources/{name}/web", web_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/sources/{name}/media", media_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/sources/{name}/rename", rename_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/sources/{name}/filters/{filter}/vst", vst_action_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/scenes/{scene}/audio", scene_audio_route);
  bind_studio_route(state, handlers, "DELETE", "/studio/engine/scenes/{scene}/items/{id}/filters/{filter}",
                    item_filter_remove_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/scenes/{scene}/items/{id}/filters/{filter}/settings",
                    item_filter_settings_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/scenes/{scene}/items/{id}/filters/{filter}/options",
                    item_filter_options_route);
}

}  // namespace corvalith::server
