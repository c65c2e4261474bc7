/*
 * Turns requests about transitions, Studio Mode options, the swap and the fade to black into
 * Studio commands. The three routes with a body read it into a local record first and answer a
 * reading error at once, so nothing reaches the Studio from a body that can't be read. The
 * record's fields then move into a command, which goes through no_content. The black route instead
 * uses answer_studio_json, because its caller needs the new state back.
 */
#include "server/routes/studio/scenes/studio_mode_routes.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/json/form.hpp"
#include "server/http/api_error.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/studio/studio_command_frame.hpp"

namespace corvalith::server {

namespace {

namespace cmd = studio::command;

// The defaults don't make a field optional: a body without double_click is answered 400. An array
// is read too, in the order the form below lists the fields, so [false,true,true,false] sets the
// two duplicate options. Reordering the form changes what such a body means.
struct StudioModeOptions {
  bool swap = false;
  bool duplicate_scene = false;
  bool duplicate_sources = false;
  bool double_click = false;
};
CORVALITH_JSON_RECORD(StudioModeOptions);
CORVALITH_JSON_RECORD_FORM(StudioModeOptions, "StudioModeOptions", json::field("swap", &StudioModeOptions::swap),
                           json::field("duplicate_scene", &StudioModeOptions::duplicate_scene),
                           json::field("duplicate_sources", &StudioModeOptions::duplicate_sources),
                           json::field("double_click", &StudioModeOptions::double_click))

// One transition choice as the body gives it; the engine checks kind and length.
struct SceneTransition {
  std::string kind;
  // Unsigned and 32 bits wide, so -1, 1.5 and 4294967296 already fail in reading, while 20001
  // reads well and is refused later by the range check.
  std::uint32_t ms = 0;
};
CORVALITH_JSON_RECORD(SceneTransition);
CORVALITH_JSON_RECORD_FORM(SceneTransition, "SceneTransition", json::field("kind", &SceneTransition::kind),
                           json::field("ms", &SceneTransition::ms))

struct QuickBody {
  // Both {} and {"quick":null} read as no quick transition, and the switch then uses the
  // collection's own.
  std::optional<SceneTransition> quick;
};
CORVALITH_JSON_RECORD(QuickBody);
CORVALITH_JSON_RECORD_FORM(QuickBody, "QuickBody", json::field("quick", &QuickBody::quick))

async::Task<Response> no_content(const ServerState& state, studio::StudioCommand command) {
  // The state is held by reference across the await; that works because the calling route keeps
  // its own copy in its coroutine frame until this finishes.
  auto answering = answer_studio_no_content(state, std::move(command));
  co_return co_await std::move(answering);
}

}  // namespace

async::Task<Response> studio_mode_options_route(ServerState state, Request& request) {
  auto read = read_json_body<StudioModeOptions>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  // Filled by position with four bools, so a swapped pair would still compile; keep the order of
  // the command's members.
  studio::StudioCommand command =
      cmd::SetStudioModeOptions{body->swap, body->duplicate_scene, body->duplicate_sources, body->double_click};
  co_return co_await no_content(state, std::move(command));
}

async::Task<Response> transition_route(ServerState state, Request& request) {
  auto read = read_json_body<SceneTransition>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  studio::StudioCommand command = cmd::SetCurrentTransition{std::move(body->kind), body->ms};
  co_return co_await no_content(state, std::move(command));
}

async::Task<Response> studio_mode_transition_route(ServerState state, Request& request) {
  auto read = read_json_body<QuickBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return studio_error_reply(std::move(body.error()));
  std::optional<studio::SceneTransitionSpec> quick;
  if (body->quick) quick = studio::SceneTransitionSpec{std::move(body->quick->kind), body->quick->ms};
  studio::StudioCommand command = cmd::StudioModeTransition{std::move(quick)};
  co_return co_await no_content(state, std::move(command));
}

async::Task<Response> swap_route(ServerState state, Request& /*request*/) {
  studio::StudioCommand command = cmd::SwapScenes{};
  co_return co_await no_content(state, std::move(command));
}

// {"black": whether the program is black now}.
async::Task<Response> black_route(ServerState state, Request& /*request*/) {
  studio::StudioCommand command = cmd::FadeToBlack{};
  auto answering = answer_studio_json(state, std::move(command));
  co_return co_await std::move(answering);
}

void add_studio_mode_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  // The lambda hands its captured state to a by-value parameter, so the running coroutine has its
  // own copy. The request is passed by reference and must outlive the task.
  handlers.push_back({"POST", "/studio/engine/studio-mode/swap", [state](Request& r) { return swap_route(state, r); }});
  handlers.push_back({"POST", "/studio/engine/black", [state](Request& r) { return black_route(state, r); }});
  handlers.push_back({"PUT", "/studio/engine/studio-mode/options",
                      [state](Request& r) { return studio_mode_options_route(state, r); }});
  handlers.push_back({"PUT", "/studio/engine/transition", [state](Request& r) { return transition_route(state, r); }});
  handlers.push_back({"POST", "/studio/engine/studio-mode/transition",
                      [state](Request& r) { return studio_mode_transition_route(state, r); }});
}

}  // namespace corvalith::server
