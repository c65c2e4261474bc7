/*
 * Reports the update status and passes on requests to check, install and restart. The status is
 * read from the engine for each answer, while install and restart answer 202 with the version
 * concerned, as the work is accepted but not yet finished.
 */
#include "server/routes/core/update_routes.hpp"

#include "base/json/json.hpp"
#include "engine/updates/update_requests.hpp"
#include "engine/updates/update_state.hpp"
#include "server/http/api_error.hpp"
#include "server/routes/core/route_answers.hpp"

namespace corvalith::server {

namespace {

Response refusal_reply(engine::UpdateRefusal refusal) {
  // NotFound becomes 404; every other kind of refusal is a conflict with the present state, 409.
  const std::uint16_t status = refusal.kind == engine::ErrorKind::NotFound ? 404 : 409;
  return api_error_response(api_error(status, std::move(refusal.body.code), std::move(refusal.body.message),
                                      std::move(refusal.body.hint)));
}

Response status_reply(const engine::Engine& engine) {
  return json_reply(200, json::to_text(engine::read_update_status(engine)));
}

// The version answered under `member`, as a JSON object.
Response accepted_reply(std::string_view member, const std::string& version) {
  // Both parts go through the JSON writer, which adds the quotes and escapes, so the braces and
  // colon are all that is put in by hand.
  return json_reply(202, "{" + json::to_text(std::string(member)) + ":" + json::to_text(version) + "}");
}

}  // namespace

async::Task<Response> update_status_route(ServerState state, Request&) { co_return status_reply(*state.engine); }

async::Task<Response> update_check_route(ServerState state, Request&) {
  auto check = engine::request_update_check(*state.engine);
  // A value here means refused, the reverse of the install result below, where a value means
  // success.
  if (auto refused = co_await std::move(check)) co_return refusal_reply(std::move(*refused));
  co_return status_reply(*state.engine);
}

async::Task<Response> update_install_route(ServerState state, Request&) {
  auto install = engine::begin_update_install(*state.engine);
  auto installing = co_await std::move(install);
  if (!installing) co_return engine_error_reply(std::move(installing.error()));
  co_return accepted_reply("installing", *installing);
}

async::Task<Response> update_restart_route(ServerState state, Request&) {
  // Unlike the check and the install, this call is not awaited: the engine says at once whether it
  // accepts.
  auto accepted = engine::request_update_restart(*state.engine);
  if (!accepted) co_return refusal_reply(std::move(accepted.error()));
  co_return accepted_reply("restarting", *accepted);
}

}  // namespace corvalith::server
