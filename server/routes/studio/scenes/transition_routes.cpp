/*
 * Turns each HTTP request about transitions into one studio command and sends that command's
 * result back as the response. Each route that takes a body reads it into a small JSON record
 * first and answers at once when it can't be read; path values and body members are then moved
 * into the command. The records settle only shape and defaults: no route here looks at name
 * lengths, kinds or time limits. A route answers with JSON when the caller needs the resulting
 * value and with no content otherwise. Nothing is kept between requests; the routes become
 * reachable through the table at the end.
 */
#include "server/routes/studio/scenes/transition_routes.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

namespace cmd = studio::command;

// Every member may be left out; the empty name is the field check's to refuse.
struct NamedTransitionInput {
  std::string name;
  // With the defaults below, {"name":"fade"} alone asks for a 300 ms fade_transition with empty
  // settings that isn't the default.
  std::string kind = "fade_transition";
  // Unsigned, so -1 already fails as an unreadable body, while 20001 reads fine and is left to the
  // later range check.
  std::uint32_t ms = 300;
  // Left out, this stays an empty object; an explicit null replaces it and is refused later, so
  // the two aren't the same here.
  json::Value settings = json::Value::object();
  // Called "default" in the JSON; that word is reserved in C++, so the member can't share the
  // name.
  bool is_default = false;
};
CORVALITH_JSON_RECORD(NamedTransitionInput);
// The order of these fields is part of the interface: a body may also be an array read by
// position, as in ["Cut it","cut_transition",500,{},true]. Moving a field changes what such a body
// means.
CORVALITH_JSON_RECORD_FORM(NamedTransitionInput, "NamedTransitionInput",
                           json::field("name", &NamedTransitionInput::name, json::kDefault),
                           json::field("kind", &NamedTransitionInput::kind, json::kDefault),
                           json::field("ms", &NamedTransitionInput::ms, json::kDefault),
                           json::field("settings", &NamedTransitionInput::settings, json::kDefault),
                           json::field("default", &NamedTransitionInput::is_default, json::kDefault))

// A member left out counts as null.
struct TransitionMatrixBody {
  // A null from or to stands for any scene, and a null transition clears the rule for that pair.
  // Also readable by position, as ["A","B","Wipe"].
  std::optional<std::string> from, to, transition;
};
CORVALITH_JSON_RECORD(TransitionMatrixBody);
CORVALITH_JSON_RECORD_FORM(TransitionMatrixBody, "TransitionMatrixBody",
                           json::field("from", &TransitionMatrixBody::from, json::kDefault),
                           json::field("to", &TransitionMatrixBody::to, json::kDefault),
                           json::field("transition", &TransitionMatrixBody::transition, json::kDefault))

struct QuickListBody {
  // Must be present, though it may be empty: {"list":[]} clears the quick transitions, while {} is
  // refused.
  std::vector<studio::SceneTransitionSpec> list;
};
CORVALITH_JSON_RECORD(QuickListBody);
CORVALITH_JSON_RECORD_FORM(QuickListBody, "QuickListBody", json::field("list", &QuickListBody::list))

// A member left out or null leaves that property as it is.
struct NamedTransitionPatch {
  // Optional rather than zero by default, because 0 is a valid length and must differ from a
  // member left out.
  std::optional<std::uint32_t> ms;
  std::optional<std::string> kind;
  // Three states reach the command: true makes this one the default, while false and null both
  // leave the default where it is.
  std::optional<bool> is_default;
  std::optional<json::Value> settings;
};
CORVALITH_JSON_RECORD(NamedTransitionPatch);
CORVALITH_JSON_RECORD_FORM(NamedTransitionPatch, "NamedTransitionPatch",
                           json::field("ms", &NamedTransitionPatch::ms, json::kDefault),
                           json::field("kind", &NamedTransitionPatch::kind, json::kDefault),
                           json::field("default", &NamedTransitionPatch::is_default, json::kDefault),
                           json::field("settings", &NamedTransitionPatch::settings, json::kDefault))

struct RenameTransitionBody {
  // Has no default, so {} fails in the reader, unlike a create body, where a missing name gets as
  // far as the name check.
  std::string name;
};
CORVALITH_JSON_RECORD(RenameTransitionBody);
CORVALITH_JSON_RECORD_FORM(RenameTransitionBody, "RenameTransitionBody",
                           json::field("name", &RenameTransitionBody::name))

struct DuplicateTransitionBody {
  // Null asks for a name to be picked for the copy; an empty string is a given name and is refused
  // as one.
  std::optional<std::string> name;
};
CORVALITH_JSON_RECORD(DuplicateTransitionBody);
CORVALITH_JSON_RECORD_FORM(DuplicateTransitionBody, "DuplicateTransitionBody",
                           json::field("name", &DuplicateTransitionBody::name, json::kDefault))

struct SettingsBody {
  // Required: {} is an unreadable body, and {"settings":{}} is the way to send no changes.
  json::Value settings;
};
CORVALITH_JSON_RECORD(SettingsBody);
CORVALITH_JSON_RECORD_FORM(SettingsBody, "SettingsBody", json::field("settings", &SettingsBody::settings))

// Null or left out: no transition of its own.
struct SceneTransitionBody {
  std::optional<studio::SceneTransitionSpec> transition;
};
CORVALITH_JSON_RECORD(SceneTransitionBody);
CORVALITH_JSON_RECORD_FORM(SceneTransitionBody, "SceneTransitionBody",
                           json::field("transition", &SceneTransitionBody::transition, json::kDefault))

struct ItemTransitionBody {
  // The initialiser doesn't make this optional in the JSON: the field below has no kDefault, so a
  // body without show is refused.
  bool show = true;
  std::optional<studio::SceneTransitionSpec> transition;
};
CORVALITH_JSON_RECORD(ItemTransitionBody);
CORVALITH_JSON_RECORD_FORM(ItemTransitionBody, "ItemTransitionBody", json::field("show", &ItemTransitionBody::show),
                           json::field("transition", &ItemTransitionBody::transition, json::kDefault))

async::Task<Response> edit_transition_route(ServerState state, Request& request) {
  // The task holds its own copy of state but only a reference to request, so the request must
  // outlive the task. The path value is copied out before the body is awaited.
  std::string name = path_text(request, "name");
  auto read = read_json_body<NamedTransitionPatch>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // The braces fill by position: here ms comes before settings, while AddTransition takes settings
  // before ms. The optionals go through unopened, so the command can still tell "not named" from a
  // value.
  studio::StudioCommand command = cmd::UpdateTransition{std::move(name), std::move(body->kind), body->ms,
                                                        std::move(body->settings), body->is_default};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> rename_transition_route(ServerState state, Request& request) {
  std::string name = path_text(request, "name");
  auto read = read_json_body<RenameTransitionBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  studio::StudioCommand command = cmd::RenameTransition{std::move(name), std::move(body->name)};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> duplicate_transition_route(ServerState state, Request& request) {
  std::string name = path_text(request, "name");
  // Two layers come back: the outer one fails on a body that can't be read, the inner one is empty
  // when no body was sent.
  auto read = read_optional_json_body<DuplicateTransitionBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  std::optional<std::string> copy_name;
  // No body and {"name":null} both end as an empty copy_name, so they ask for the same thing.
  if (*body) copy_name = std::move((*body)->name);
  studio::StudioCommand command = cmd::DuplicateTransition{std::move(name), std::move(copy_name)};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> set_kind_settings_route(ServerState state, Request& request) {
  std::string kind = path_text(request, "kind");
  auto read = read_json_body<SettingsBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // The kind comes from the path alone; the body has no say in which kind is written.
  studio::StudioCommand command = cmd::SetTransitionKindSettings{std::move(kind), std::move(body->settings)};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> scene_transition_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto read = read_json_body<SceneTransitionBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // An empty transition is passed on as it is and means clear, so {} and {"transition":null} do
  // the same.
  studio::StudioCommand command = cmd::SetSceneTransition{std::move(scene), std::move(body->transition)};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

// The id is read before the body, so a bad id never reaches the body reader.
async::Task<Response> item_transition_route(ServerState state, Request& request) {
  std::string scene = path_text(request, "scene");
  auto id = item_id_param(request, "id");
  // The error here is already a whole response and is returned as it stands; body errors still
  // have to go through studio_error_reply.
  if (!id) co_return std::move(id.error());
  auto read = read_json_body<ItemTransitionBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // One call sets one side only: show chooses between the transition for showing and the one for
  // hiding. Changing both takes two requests.
  studio::StudioCommand command =
      cmd::SetItemTransition{std::move(scene), *id, body->show, std::move(body->transition)};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> transition_matrix_route(ServerState state, Request& request) {
  auto read = read_json_body<TransitionMatrixBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  studio::StudioCommand command =
      cmd::SetTransitionMatrix{std::move(body->from), std::move(body->to), std::move(body->transition)};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> quick_transitions_route(ServerState state, Request& request) {
  auto read = read_json_body<QuickListBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // Starts as an array so that an empty list is sent as [] and not as null. Entries were read as
  // typed specs, so one without ms has already been refused; they are turned back into JSON in the
  // order given.
  json::Value entries = json::Value::array();
  for (const auto& q : body->list) entries.push_back(json::to_value(q));
  studio::StudioCommand command = cmd::SetQuickTransitions{std::move(entries)};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> add_transition_route(ServerState state, Request& request) {
  auto read = read_json_body<NamedTransitionInput>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  studio::StudioCommand command =
      cmd::AddTransition{std::move(body->name), std::move(body->kind), std::move(body->settings), body->ms,
                         body->is_default};
  // The one route here that answers 201, since it creates something at the collection's own
  // address; a duplicate answers with the usual status.
  auto answering = answer_studio_json(state, std::move(command), 201);
  co_return co_await std::move(answering);
}

async::Task<Response> remove_transition_route(ServerState state, Request& request) {
  // No body is read for a delete, nor for the two routes below, so anything sent along is ignored.
  studio::StudioCommand command = cmd::RemoveTransition{path_text(request, "name")};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> default_transition_route(ServerState state, Request& request) {
  studio::StudioCommand command = cmd::SetDefaultTransition{path_text(request, "name")};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> kind_settings_route(ServerState state, Request& request) {
  // Even this read goes through a command, so it is answered on the same path as the edits.
  studio::StudioCommand command = cmd::TransitionKindSettings{path_text(request, "kind")};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

}  // namespace

// The placeholder in each pattern must be spelled like the string its route hands to path_text or
// item_id_param. {name} and {kind} fill the same position in the path; the last segment, such as
// /default or /settings, tells them apart.
void add_transition_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  bind_studio_route(state, handlers, "POST", "/studio/engine/transitions", add_transition_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/transitions/{name}", edit_transition_route);
  bind_studio_route(state, handlers, "DELETE", "/studio/engine/transitions/{name}", remove_transition_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/transitions/{name}/rename", rename_transition_route);
  bind_studio_route(state, handlers, "POST", "/studio/engine/transitions/{name}/duplicate", duplicate_transition_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/transitions/{name}/default", default_transition_route);
  // GET and PUT share this path, and the method alone decides between reading and writing.
  bind_studio_route(state, handlers, "GET", "/studio/engine/transitions/{kind}/settings", kind_settings_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/transitions/{kind}/settings", set_kind_settings_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/scenes/{scene}/transition", scene_transition_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/scenes/{scene}/items/{id}/transition", item_transition_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/transition-matrix", transition_matrix_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/quick-transitions", quick_transitions_route);
}

}  // namespace corvalith::server
