/*
 * Turns four requests about a design's theme in OBS into calls of the show code and their results
 * into JSON. Each route is a coroutine that awaits one such call and answers with its value or
 * with the engine's error. Only the POST reads a body, and it settles whether a plan was given
 * before it asks for the theme to be applied. Nothing is kept here between requests.
 */
#include "server/routes/show/obs_theme_routes.hpp"

#include <optional>
#include <string>
#include <utility>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "core/design/obs/obs_theme_view.hpp"
#include "core/design/obs/theme_plan.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "show/obs_theme/obs_theme_apply.hpp"
#include "show/obs_theme/obs_theme_state.hpp"
#include "show/obs_theme/obs_theme_take_out.hpp"
#include "show/obs_theme/theme_plan_proposal.hpp"

namespace corvalith::server {

namespace {

// Shared by putting a theme in and taking it out, as both end in the same kind of result.
Response result_reply(engine::EngineResult<core::ObsThemeResult> result) {
  if (!result) return engine_error_reply(std::move(result.error()));
  return json_reply(200, json::value_to_text(core::obs_theme_result_to_json(*result)));
}

// The state is taken by value, so the coroutine holds its own copy while it is suspended. The
// request is only referred to and has to outlive the task.
async::Task<Response> plan_route(ServerState state, Request& request) {
  auto proposing = show::design_obs_plan(state.engine, std::string(*request.param("id")));
  auto proposal = co_await std::move(proposing);
  if (!proposal) co_return engine_error_reply(std::move(proposal.error()));
  co_return json_reply(200, json::to_text(*proposal));
}

async::Task<Response> put_theme_route(ServerState state, Request& request) {
  // Any content type; a body of blanks alone, like none, lets the program propose the plan.
  auto reading = read_optional_json_text(request);
  auto text = co_await std::move(reading);
  if (!text) co_return api_error_response(std::move(text.error()));
  std::optional<core::ThemePlan> plan;
  // Text that isn't blank must decode as a whole plan or the request ends here. With " \n " the
  // plan stays empty, exactly as with no body.
  if (text->find_first_not_of(" \t\r\n") != std::string::npos) {
    auto decoded = decode_json_body_as<core::ThemePlan>(*text);
    if (!decoded) co_return api_error_response(std::move(decoded.error()));
    plan = std::move(*decoded);
  }
  auto applying = show::obs_theme_apply(state.engine, std::string(*request.param("id")), std::move(plan));
  auto applied = co_await std::move(applying);
  co_return result_reply(std::move(applied));
}

async::Task<Response> theme_view_route(ServerState state, Request& /*request*/) {
  auto viewing = show::current_obs_theme_view(*state.engine);
  auto view = co_await std::move(viewing);
  // Only a failed read is an error. When no theme is in OBS the view is still a 200, with null as
  // its body.
  if (!view) co_return engine_error_reply(std::move(view.error()));
  co_return json_reply(200, json::value_to_text(core::obs_theme_view_to_json(*view)));
}

async::Task<Response> take_out_theme_route(ServerState state, Request& /*request*/) {
  auto taking = show::obs_theme_take_out(state.engine);
  auto taken = co_await std::move(taking);
  co_return result_reply(std::move(taken));
}

}  // namespace

void add_obs_theme_routes(const ServerState& state, std::vector<RouteHandler>& handlers) {
  handlers.push_back({"GET", "/designs/{id}/obs", [state](Request& r) { return plan_route(state, r); }});
  handlers.push_back({"POST", "/designs/{id}/obs", [state](Request& r) { return put_theme_route(state, r); }});
  handlers.push_back({"GET", "/obs/theme", [state](Request& r) { return theme_view_route(state, r); }});
  handlers.push_back({"DELETE", "/obs/theme", [state](Request& r) { return take_out_theme_route(state, r); }});
}

}  // namespace corvalith::server
