/*
 * Answers the pre-flight checklist and carries out the fix a row offers. A fix request goes
 * through fixed steps: the body is decoded, the running producer is found, the action text is
 * matched to one call on it, and the checklist is built again so that the answer shows the effect.
 * A failure at any of the first three steps ends the request with an error and no checklist.
 */
#include "server/routes/show/preflight_routes.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "core/show/preflight_view.hpp"
#include "engine/error.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "show/preflight/preflight_checklist.hpp"
#include "show/rig/rig.hpp"
#include "show/rig/rig_stream.hpp"

namespace corvalith::server {

// Maps the JSON member "action" to the struct. Members it doesn't name are let through, so a body
// with an "extra" beside the action still works.
CORVALITH_JSON_RECORD_FORM(PreflightFixBody, "PreflightFixRequest", json::field("action", &PreflightFixBody::action))

namespace {

using engine::EngineError;
using engine::EngineResult;

constexpr std::string_view kShowUsage = "action: use show:<scene>/<source>.";
constexpr std::string_view kActionUsage = "action: unmute:<input>, show:<scene>/<source> or start_replay_buffer.";

// A refusal of the names is about the action the caller sent: say so.
EngineError about_the_action(EngineError e) {
  // A refusal can arrive in two forms, as a plain Invalid or as a record whose kind is Invalid,
  // and both get the prefix. Other errors pass unchanged.
  if (auto* invalid = std::get_if<EngineError::Invalid>(&e.value)) {
    invalid->message = "action: " + invalid->message;
  } else if (auto* record = std::get_if<EngineError::Record>(&e.value);
             record != nullptr && record->record.kind == engine::ErrorKind::Invalid) {
    record->record.message = "action: " + record->record.message;
  }
  return e;
}

// Takes references and a view into the caller's data, so the caller has to keep the engine, the
// rig and the action text alive until the task is done. Matching is exact and case-sensitive:
// "Unmute:Mic" ends at the usage message.
async::Task<EngineResult<void>> carry_out(const engine::Engine& engine, const show::Rig& rig, std::string_view action) {
  if (action.starts_with("unmute:")) {
    // 7 is the length of "unmute:". All that follows is the input's name, and the false asks for
    // it to be unmuted.
    auto unmuting = show::rig_audio_source(engine, rig, std::string(action.substr(7)), false);
    co_return co_await std::move(unmuting);
  }
  if (action.starts_with("show:")) {
    const std::string_view rest = action.substr(5);
    // The first slash divides the two names: "Live/Cam/2" means the source "Cam/2" in the scene
    // "Live".
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) co_return std::unexpected(EngineError::invalid(std::string(kShowUsage)));
    auto showing = show::rig_set_source_visible(engine, rig, std::string(rest.substr(0, slash)),
                                                std::string(rest.substr(slash + 1)), true);
    auto shown = co_await std::move(showing);
    if (!shown) co_return std::unexpected(about_the_action(std::move(shown.error())));
    co_return EngineResult<void>{};
  }
  if (action == "start_replay_buffer") {
    auto starting = show::rig_start_replay_buffer(engine, rig);
    co_return co_await std::move(starting);
  }
  co_return std::unexpected(EngineError::invalid(std::string(kActionUsage)));
}

// Rows keep the order of their members as the page reads them: id, label,
// status, detail, fix.
Response checklist_reply(const core::PreflightView& view) { return json_reply(200, json::to_text(view)); }

async::Task<Response> preflight_route(ServerState state) {
  auto building = show::build_preflight_checklist(*state.engine);
  co_return checklist_reply(co_await std::move(building));
}

async::Task<Response> preflight_fix_route(ServerState state, Request& request) {
  auto read = read_json_body<PreflightFixBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // A view into body, which stays in the coroutine's frame until the answer is made.
  std::string_view action = body->action;
  // The prefix is taken off once. "action:action:unmute:Mic" keeps its second one and is refused
  // as unknown.
  if (action.starts_with("action:")) action.remove_prefix(7);
  const engine::Engine& engine = *state.engine;
  // The producer first: without one, every action gets the same answer.
  auto resolving = show::rig_require_studio_running(engine);
  auto rig = co_await std::move(resolving);
  if (!rig) co_return engine_error_reply(std::move(rig.error()));
  auto fixing = carry_out(engine, *rig, action);
  auto fixed = co_await std::move(fixing);
  if (!fixed) co_return engine_error_reply(std::move(fixed.error()));
  auto building = show::build_preflight_checklist(engine);
  co_return checklist_reply(co_await std::move(building));
}

}  // namespace

void add_preflight_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  handlers.push_back({"GET", "/show/preflight", [state](Request&) { return preflight_route(state); }});
  handlers.push_back({"POST", "/show/preflight/fix", [state](Request& r) { return preflight_fix_route(state, r); }});
}

}  // namespace corvalith::server
