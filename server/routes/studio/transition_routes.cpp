/*
 * Turns HTTP requests about Studio transitions into Studio commands. A handler with a body reads
 * it into a record first and replies with the read error if that fails; the others take their
 * argument from the path. The command then goes to answer_studio_json or answer_studio_no_content,
 * which produces the reply. Rules on names, kinds and lengths are not checked in these handlers,
 * so a record that reads well can still be refused later. add_transition_routes binds the handlers
 * to their methods and paths.
 */
#include "server/routes/studio/transition_routes.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json/form.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

namespace cmd = studio::command;

// Every member may be left out; the empty name is the field check's to refuse.
struct NamedTransitionInput {
  std::string name;
  std::string kind = "fade_transition";
  // Unsigned, so -1 already fails while the body is read, whereas 20001 reads well and is left for
  // the field check to refuse.
  std::uint32_t ms = 300;
  // Left out, this is an empty object. An explicit null replaces it and is then refused as not
  // being an object.
  json::Value settings = json::Value::object();
  bool is_default = false;
};
CORVALITH_JSON_RECORD(NamedTransitionInput);
// Field order matters: a body may also be an array read by position, so ["Cut
// it","cut_transition",500,{},true] fills name, kind, ms, settings and default in that order.
CORVALITH_JSON_RECORD_FORM(NamedTransitionInput, "NamedTransitionInput",
                           json::field("name", &NamedTransitionInput::name, json::kDefault),
                           json::field("kind", &NamedTransitionInput::kind, json::kDefault),
                           json::field("ms", &NamedTransitionInput::ms, json::kDefault),
                           json::field("settings", &NamedTransitionInput::settings, json::kDefault),
                           json::field("default", &NamedTransitionInput::is_default, json::kDefault))

// A member left out counts as null.
struct TransitionMatrixBody {
  std::optional<std::string> from, to, transition;
};
CORVALITH_JSON_RECORD(TransitionMatrixBody);
// Read by position too: ["A","B","Wipe"] means from A, to B, transition Wipe.
CORVALITH_JSON_RECORD_FORM(TransitionMatrixBody, "TransitionMatrixBody",
                           json::field("from", &TransitionMatrixBody::from, json::kDefault),
                           json::field("to", &TransitionMatrixBody::to, json::kDefault),
                           json::field("transition", &TransitionMatrixBody::transition, json::kDefault))

struct QuickTransition {
  std::string kind;
  std::uint32_t ms = 0;
};
CORVALITH_JSON_RECORD(QuickTransition);
// Neither field has json::kDefault, so an entry without ms makes the whole body unreadable; the 0
// in the struct never stands in for it. The form is named "SceneTransition", unlike the C++ type.
CORVALITH_JSON_RECORD_FORM(QuickTransition, "SceneTransition", json::field("kind", &QuickTransition::kind),
                           json::field("ms", &QuickTransition::ms))

struct QuickListBody {
  std::vector<QuickTransition> list;
};
CORVALITH_JSON_RECORD(QuickListBody);
CORVALITH_JSON_RECORD_FORM(QuickListBody, "QuickListBody", json::field("list", &QuickListBody::list))

async::Task<Response> transition_matrix_route(ServerState state, Request& request) {
  auto read = read_json_body<TransitionMatrixBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // Absent members travel on as empty optionals, so the command can tell "no From scene" from an
  // empty name, which is refused.
  studio::StudioCommand command =
      cmd::SetTransitionMatrix{std::move(body->from), std::move(body->to), std::move(body->transition)};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> quick_transitions_route(ServerState state, Request& request) {
  auto read = read_json_body<QuickListBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  json::Value entries = json::Value::array();
  // Keeps the order of the list and moves each kind out of the body. An empty list gives an empty
  // array, which clears the stored quick transitions.
  for (auto& q : body->list) entries.push_back(json::Value{{"kind", std::move(q.kind)}, {"ms", q.ms}});
  studio::StudioCommand command = cmd::SetQuickTransitions{std::move(entries)};
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

async::Task<Response> add_transition_route(ServerState state, Request& request) {
  auto read = read_json_body<NamedTransitionInput>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // The command takes settings before ms, unlike the JSON form, so the two orders must not be
  // mixed up.
  studio::StudioCommand command =
      cmd::AddTransition{std::move(body->name), std::move(body->kind), std::move(body->settings), body->ms,
                         body->is_default};
  auto answering = answer_studio_json(state, std::move(command), 201);
  co_return co_await std::move(answering);
}

async::Task<Response> remove_transition_route(ServerState state, Request& request) {
  // The key must equal the placeholder in the route's pattern, here {name}. The text arrives
  // percent-decoded: %20Fade is refused for its leading space.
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
  studio::StudioCommand command = cmd::TransitionKindSettings{path_text(request, "kind")};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

}  // namespace

void add_transition_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  bind_studio_route(state, handlers, "POST", "/studio/engine/transitions", add_transition_route);
  bind_studio_route(state, handlers, "DELETE", "/studio/engine/transitions/{name}", remove_transition_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/transitions/{name}/default", default_transition_route);
  // Uses {kind} where the neighbouring patterns use {name}, because kind_settings_route looks the
  // segment up under "kind".
  bind_studio_route(state, handlers, "GET", "/studio/engine/transitions/{kind}/settings", kind_settings_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/transition-matrix", transition_matrix_route);
  bind_studio_route(state, handlers, "PUT", "/studio/engine/quick-transitions", quick_transitions_route);
}

}  // namespace corvalith::server
