/*
 * Turns HTTP calls about sources, filters, scene items and VST plug-ins into Studio commands. A
 * handler copies what it needs from the path or query into a command, then passes it to
 * json_answer for a body, or to answer_studio_no_content when there is none to send. An item id or
 * rescan flag that doesn't read is answered at once, before a command exists.
 * add_inspection_routes ties the handlers to their methods and paths.
 */
#include "server/routes/studio/sources/inspection_routes.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "server/http/route_params.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/routes/studio/query_values.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

namespace cmd = studio::command;

// Commands are built into locals before the await: no temporary lives across it.
async::Task<Response> json_answer(const ServerState& state, studio::StudioCommand command) {
  // state is only a reference here, so the caller must keep its own copy until the answer is in.
  // The handlers do so by taking ServerState by value and awaiting this task.
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> source_settings_route(ServerState state, Request& request) {
  studio::StudioCommand command = cmd::SourceSettings{path_text(request, "name")};
  auto answering = json_answer(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> source_options_route(ServerState state, Request& request) {
  studio::StudioCommand command = cmd::SourceOptions{path_text(request, "name")};
  auto answering = json_answer(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> filter_settings_route(ServerState state, Request& request) {
  // The inner pair says what holds the filter: the source's name and no item id.
  // item_filters_route fills its pair with a scene and an item id instead.
  studio::StudioCommand command =
      cmd::FilterSettings{{path_text(request, "name"), std::nullopt}, path_text(request, "filter")};
  auto answering = json_answer(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> filter_options_route(ServerState state, Request& request) {
  studio::StudioCommand command =
      cmd::FilterOptions{{path_text(request, "name"), std::nullopt}, path_text(request, "filter")};
  auto answering = json_answer(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> item_transform_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto item = item_id_param(request, "id");
  // The error goes out as the response itself and no command is sent. An id of "abc" ends here
  // with a 400, while "-3" reads as a number and gets its 404 from the Studio.
  if (!item) co_return std::move(item.error());
  studio::StudioCommand command = cmd::GetItemTransform{std::move(scene), *item};
  auto answering = json_answer(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> item_filters_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto item = item_id_param(request, "id");
  if (!item) co_return std::move(item.error());
  studio::StudioCommand command = cmd::ListFilters{{std::move(scene), *item}};
  auto answering = json_answer(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> media_status_route(ServerState state, Request& request) {
  studio::StudioCommand command = cmd::Media{path_text(request, "name"), std::nullopt};
  auto answering = json_answer(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> source_status_route(ServerState state, Request& request) {
  studio::StudioCommand command = cmd::SourceStatus{path_text(request, "name")};
  auto answering = json_answer(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> vst_filter_route(ServerState state, Request& request) {
  // "status" is a constant, so the request picks the filter but not what is asked of it.
  studio::StudioCommand command = cmd::VstFilter{path_text(request, "name"), path_text(request, "filter"), "status"};
  auto answering = json_answer(state, std::move(command));
  co_return co_await std::move(answering);
}

// Only "rescan" is read; a value other than true or false, or a second one, is refused.
std::expected<bool, std::string> rescan_param(std::optional<std::string_view> query) {
  // Stays empty until the first rescan is read. A plain bool couldn't tell "not seen yet" from
  // "seen as false", and rescan=false&rescan=true would slip through.
  std::optional<bool> rescan;
  for (auto& [key, value] : query_pairs(query)) {
    if (key != "rescan") continue;
    // Tested before the value is read, so in "rescan=true&rescan=x" the refusal names the
    // duplicate, not the bad flag.
    if (rescan) return std::unexpected(duplicate_query_field(key));
    auto flag = query_flag(value);
    if (!flag) return std::unexpected(std::move(flag.error()));
    rescan = *flag;
  }
  // Without a rescan in the query the answer is false, the same as rescan=false.
  return rescan.value_or(false);
}

async::Task<Response> vst_plugins_route(ServerState state, Request& request) {
  const auto rescan = rescan_param(request.query());
  if (!rescan) co_return query_refusal_reply(rescan.error());
  studio::StudioCommand command = cmd::VstPlugins{*rescan};
  auto answering = json_answer(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> remove_filter_route(ServerState state, Request& request) {
  studio::StudioCommand command =
      cmd::RemoveFilter{{path_text(request, "name"), std::nullopt}, path_text(request, "filter")};
  // A removal has no body to return: success is a bare 204, and removing the same filter again is
  // a 404.
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

}  // namespace

// The names in braces are the keys the handlers look up with path_text and item_id_param, so
// renaming one here means changing its handler as well.
void add_inspection_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  bind_studio_route(state, handlers, "GET", "/studio/engine/sources/{name}/settings", source_settings_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/sources/{name}/options", source_options_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/sources/{name}/filters/{filter}/settings", filter_settings_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/sources/{name}/filters/{filter}/options", filter_options_route);
  bind_studio_route(state, handlers, "DELETE", "/studio/engine/sources/{name}/filters/{filter}", remove_filter_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/sources/{name}/media", media_status_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/sources/{name}/status", source_status_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/sources/{name}/filters/{filter}/vst", vst_filter_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/vst/plugins", vst_plugins_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/scenes/{scene}/items/{id}/transform", item_transform_route);
  bind_studio_route(state, handlers, "GET", "/studio/engine/scenes/{scene}/items/{id}/filters", item_filters_route);
}

}  // namespace corvalith::server
