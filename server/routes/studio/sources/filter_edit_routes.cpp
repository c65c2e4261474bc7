/*
 * Each handler here takes names from the path, reads a JSON body, builds one Studio command from
 * the two and awaits the answer. The order is the same throughout: path, body, command. The first
 * failure is the reply, so a request that fails early sends nothing to the Studio. path_target
 * lets one handler serve both a source's path and a scene item's, and the table at the end binds
 * those handlers twice. Edits answer without content, except adding a filter and setting an item's
 * filter scope, which answer JSON.
 */
#include "server/routes/studio/sources/filter_edit_routes.hpp"

#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "server/http/json_body.hpp"
#include "server/http/request_bodies.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

// The six words a filter edit takes, the Studio's own order.
namespace corvalith::studio {
// A word must match exactly, capitals included: "enable" is taken and "Enable" answers 400.
CORVALITH_JSON_ENUM(FilterChange);
CORVALITH_JSON_ENUM_FORM(FilterChange, "enable", "disable", "up", "down", "top", "bottom");
}  // namespace corvalith::studio

namespace corvalith::server {

namespace {

namespace cmd = studio::command;
using studio::FilterChange;

// Held as raw JSON, so the reader lets a null or an array through and the command refuses it with
// its own message about settings.
struct SettingsBody {
  json::Value settings;
};
CORVALITH_JSON_RECORD(SettingsBody);
CORVALITH_JSON_RECORD_FORM(SettingsBody, "SettingsBody", json::field("settings", &SettingsBody::settings))

struct DeinterlaceBody {
  std::string mode;
  bool top_field_first = true;
};
CORVALITH_JSON_RECORD(DeinterlaceBody);
CORVALITH_JSON_RECORD_FORM(DeinterlaceBody, "DeinterlaceBody", json::field("mode", &DeinterlaceBody::mode),
                           json::field("top_field_first", &DeinterlaceBody::top_field_first, json::kDefault))

struct FilterDoBody {
  FilterChange change = FilterChange::Enable;
};
CORVALITH_JSON_RECORD(FilterDoBody);
CORVALITH_JSON_RECORD_FORM(FilterDoBody, "FilterDoBody", json::field("do", &FilterDoBody::change))

struct OwnBody {
  bool own = false;
};
CORVALITH_JSON_RECORD(OwnBody);
CORVALITH_JSON_RECORD_FORM(OwnBody, "OwnBody", json::field("own", &OwnBody::own))

// The filters' owner named by the path: a source, or a scene's item.
std::expected<studio::FilterTarget, Response> path_target(const Request& request) {
  // The route's pattern decides: an {id} in it means a scene's item, and without one the owner is
  // a source. /scenes/Main/items/2/... gives {"Main", 2} and /sources/Cam/... gives {"Cam",
  // nullopt}. A route using this has to name its parts scene and id, or name. A bad id comes back
  // as a finished Response that the caller returns as it is.
  if (request.param("id")) {
    auto id = item_id_param(request, "id");
    if (!id) return std::unexpected(std::move(id.error()));
    return studio::FilterTarget{path_text(request, "scene"), *id};
  }
  return studio::FilterTarget{path_text(request, "name"), std::nullopt};
}

async::Task<Response> source_settings_route(ServerState state, Request& request) {
  std::string source = path_text(request, "name");
  auto read = read_json_body<SettingsBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  studio::StudioCommand command = cmd::UpdateSourceSettings{std::move(source), std::move(body->settings)};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> deinterlace_route(ServerState state, Request& request) {
  std::string source = path_text(request, "name");
  auto read = read_json_body<DeinterlaceBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // The command takes the field order as a number, 0 for the top field first and 1 otherwise. A
  // body without top_field_first gets the default true and so 0;
  // {"mode":"yadif","top_field_first":false} gives 1.
  const std::uint8_t field_order = body->top_field_first ? 0 : 1;
  studio::StudioCommand command = cmd::SetDeinterlace{std::move(source), std::move(body->mode), field_order};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> item_filter_add_route(ServerState state, Request& request) {
  auto target = path_target(request);
  // The target is settled before the body is read, so a bad item id is what gets reported even
  // when the body is wrong as well.
  if (!target) co_return std::move(target.error());
  auto read = read_json_body<NewSource>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // Settings may be left out when adding a filter, so null becomes {} here. Other values pass as
  // they are, and 5 is still refused by the command. The settings routes have no such step, and
  // there null is refused.
  if (body->settings.is_null()) body->settings = json::Value::object();
  studio::StudioCommand command =
      cmd::AddFilter{std::move(*target), std::move(body->kind), std::move(body->name), std::move(body->settings)};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> filter_edit_route(ServerState state, Request& request) {
  auto target = path_target(request);
  if (!target) co_return std::move(target.error());
  std::string filter = path_text(request, "filter");
  auto read = read_json_body<FilterDoBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  studio::StudioCommand command = cmd::EditFilter{std::move(*target), std::move(filter), body->change};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> filter_settings_route(ServerState state, Request& request) {
  auto target = path_target(request);
  if (!target) co_return std::move(target.error());
  std::string filter = path_text(request, "filter");
  auto read = read_json_body<SettingsBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  studio::StudioCommand command =
      cmd::SetFilterSettings{std::move(*target), std::move(filter), std::move(body->settings)};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> paste_filters_route(ServerState state, Request& request) {
  auto target = path_target(request);
  if (!target) co_return std::move(target.error());
  auto read = read_json_body<FromBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // `from` is passed on even when the body names an item. The scene and id of that item start out
  // unset and are filled in together below: ["Main",2] gives from_scene "Main" and from_item 2.
  cmd::PasteFilters paste{std::move(*target), std::move(body->from), {}, std::nullopt};
  if (body->from_item) {
    paste.from_scene = std::move(body->from_item->scene);
    paste.from_item = body->from_item->id;
  }
  studio::StudioCommand command = std::move(paste);
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> filter_scope_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto id = item_id_param(request, "id");
  if (!id) co_return std::move(id.error());
  auto read = read_json_body<OwnBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // `own` goes as a number, 1 for a list of the item's own and 0 for its source's.
  studio::StudioCommand command = cmd::SetFilterScope{std::move(scene), *id, static_cast<std::uint8_t>(body->own)};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

}  // namespace

void add_filter_edit_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  const auto bind = [&](std::string_view method, std::string_view path, StudioRoute route) {
    bind_studio_route(state, handlers, method, path, route);
  };
  // The parts in braces are the names the handlers ask path_text and item_id_param for, so the two
  // have to change together.
  bind("PUT", "/studio/engine/sources/{name}/settings", source_settings_route);
  bind("PUT", "/studio/engine/sources/{name}/deinterlace", deinterlace_route);
  bind("POST", "/studio/engine/sources/{name}/paste-filters", paste_filters_route);
  bind("POST", "/studio/engine/sources/{name}/filters/{filter}/edit", filter_edit_route);
  bind("PUT", "/studio/engine/sources/{name}/filters/{filter}/settings", filter_settings_route);
  bind("POST", "/studio/engine/scenes/{scene}/items/{id}/filters", item_filter_add_route);
  bind("POST", "/studio/engine/scenes/{scene}/items/{id}/paste-filters", paste_filters_route);
  bind("POST", "/studio/engine/scenes/{scene}/items/{id}/filters/{filter}/edit", filter_edit_route);
  bind("PUT", "/studio/engine/scenes/{scene}/items/{id}/filters/{filter}/settings", filter_settings_route);
  // One part follows filters here and two in the line above, so a filter called scope can still
  // have its settings changed at /filters/scope/settings.
  bind("PUT", "/studio/engine/scenes/{scene}/items/{id}/filters/scope", filter_scope_route);
}

}  // namespace corvalith::server
