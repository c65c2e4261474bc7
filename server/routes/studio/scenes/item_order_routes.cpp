// One-word item edits, an item into or out of a group, an item's place in its
// scene, and a scene's place in its list.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "server/http/json_body.hpp"
#include "server/http/request_bodies.hpp"
#include "server/routes/studio/studio_command_frame.hpp"
#include "server/routes/studio/scenes/studio_edit_routes.hpp"
#include "studio/edits/item_actions.hpp"

namespace corvalith::server {

namespace {

namespace c = studio::command;

// The group may be left out: {} gives an empty value, and SetItemGroup then carries no group,
// which is how an item is taken out of one.
struct GroupBody {
  std::optional<std::int64_t> group;
};
CORVALITH_JSON_RECORD(GroupBody);
CORVALITH_JSON_RECORD_FORM(GroupBody, "GroupBody", json::field("group", &GroupBody::group, json::kDefault))

// A place counted from the top of a list: an item's in its scene, a scene's in its canvas.
struct PlaceBody {
  // Unsigned, so a place below zero has no value here. No upper bound is checked in these routes;
  // the number goes to the Studio as it came.
  std::uint64_t to = 0;
};
CORVALITH_JSON_RECORD(PlaceBody);
CORVALITH_JSON_RECORD_FORM(PlaceBody, "PlaceBody", json::field("to", &PlaceBody::to))

}  // namespace

async::Task<Response> item_edit_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto id = item_id_param(request, "id");
  // The id comes from the path and is judged before the body is read, so a bad id is reported even
  // if the body is bad too. Its error is already a Response and is returned as it is, while a body
  // error must first be turned into one.
  if (!id) co_return std::move(id.error());
  auto read = read_json_body<studio::DoBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // The scene is moved into the command and isn't usable after this line; the id is read only
  // because the check above has passed.
  studio::StudioCommand command = c::EditSceneItem{std::move(scene), *id, body->action};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> item_group_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto id = item_id_param(request, "id");
  if (!id) co_return std::move(id.error());
  auto read = read_json_body<GroupBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // The optional is handed on whole, so the Studio can tell "no group" from a group with id 0.
  studio::StudioCommand command = c::SetItemGroup{std::move(scene), *id, body->group};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> item_order_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto id = item_id_param(request, "id");
  if (!id) co_return std::move(id.error());
  auto read = read_json_body<PlaceBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // The path says which item, the body only where it goes: {"to":2} sent for item 5 makes a
  // MoveItem with id 5 and place 2.
  studio::StudioCommand command = c::MoveItem{std::move(scene), *id, body->to};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> scene_move_route(ServerState state, Request& request) {
  // A scene is known by its name alone, so there is no id to check and the body is the first thing
  // that can be refused.
  std::string scene = path_text(request, "scene");
  auto read = read_json_body<PlaceBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  studio::StudioCommand command = c::MoveScene{std::move(scene), body->to};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

// The copy keeps the items' sources; the name is checked for both canvases alike.
async::Task<Response> scene_duplicate_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto read = read_json_body<NameBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  studio::StudioCommand command = c::DuplicateScene{std::move(scene), std::move(body->name)};
  // Unlike the edits above, which answer without content, this one answers with the Studio's JSON.
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

}  // namespace corvalith::server
