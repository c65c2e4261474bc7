/*
 * Hands out short pairing codes and trades them for session tokens. Both routes work on the one
 * session store in the server's shared state: pair_code_route puts a code there, and
 * pair_session_route redeems it later, usually for another device. The code travels between them
 * inside the address that the first route answers.
 */
#include "server/routes/core/pairing_route.hpp"

#include <chrono>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
#include "engine/clock.hpp"
#include "engine/settings/settings_service.hpp"
#include "server/http/json_body.hpp"
#include "server/routes/core/route_answers.hpp"
#include "server/server_shared.hpp"

namespace corvalith::server {

namespace {

struct PairBody {
  std::string code;
};
CORVALITH_JSON_RECORD(PairBody);
CORVALITH_JSON_RECORD_FORM(PairBody, "PairBody", json::field("code", &PairBody::code))

struct PairAnswer {
  std::string token;
};
CORVALITH_JSON_RECORD(PairAnswer);
CORVALITH_JSON_RECORD_FORM(PairAnswer, "PairAnswer", json::field("token", &PairAnswer::token))

struct PairLan {
  bool active = false;
  bool restart_needed = false;
};
CORVALITH_JSON_RECORD(PairLan);
CORVALITH_JSON_RECORD_FORM(PairLan, "PairLan", json::field("active", &PairLan::active),
                           json::field("restart_needed", &PairLan::restart_needed))

struct PairCodeAnswer {
  std::string code;
  std::int64_t expires_at = 0;
  PairLan lan;
  std::string url;
};
CORVALITH_JSON_RECORD(PairCodeAnswer);
CORVALITH_JSON_RECORD_FORM(PairCodeAnswer, "PairCodeAnswer", json::field("code", &PairCodeAnswer::code),
                           json::field("expires_at", &PairCodeAnswer::expires_at), json::field("lan", &PairCodeAnswer::lan),
                           json::field("url", &PairCodeAnswer::url))

}  // namespace

async::Task<Response> pair_code_route(ServerState state, Request&) {
  PairCodeAnswer answer;
  // The session store counts on the steady clock, which changes to the system time don't move. The
  // caller needs a calendar time, so expires_at is worked out separately from the engine's clock:
  // a life of two minutes adds 120,000 ms to now.
  answer.code = state.shared->sessions.new_pair_code(std::chrono::steady_clock::now());
  answer.expires_at = state.engine->clock().now_unix_ms() +
                      std::chrono::duration_cast<std::chrono::milliseconds>(kPairCodeLife).count();
  // Built from the configuration this server runs with, not from the current settings, so the
  // address matches what is being listened on.
  const ShareableBase origin = shareable_base_url(state.config.port, state.config.lan_access);
  answer.lan.active = origin.lan;
  // Switched on since this run's server started: it listens on loopback only.
  answer.lan.restart_needed = state.engine->settings().app().lan_access && !state.config.lan_access;
  // The code stands behind the "#", a part of the address that browsers keep to themselves and
  // don't send with the page request.
  answer.url = origin.url + "/app/#pair=" + answer.code;
  co_return json_reply(200, json::to_text(answer));
}

async::Task<Response> pair_session_route(ServerState state, Request& request) {
  auto read = read_json_body<PairBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  // Redeeming is done under the caller's IP without the port. Requests that have no peer address
  // share the one name "local".
  const std::string caller = request.peer ? request.peer->ip_text() : std::string("local");
  auto token = state.shared->sessions.redeem(body->code, caller, std::chrono::steady_clock::now());
  if (!token) co_return api_error_response(std::move(token.error()));
  co_return json_reply(200, json::to_text(PairAnswer{std::move(*token)}));
}

}  // namespace corvalith::server
