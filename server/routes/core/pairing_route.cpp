#include "server/routes/core/pairing_route.hpp"

#include <chrono>

#include "base/json/form.hpp"
#include "base/json/json.hpp"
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

}  // namespace

async::Task<Response> pair_session_route(ServerState state, Request& request) {
  auto read = read_json_body<PairBody>(request);
  auto body = co_await std::move(read);
  if (!body) co_return api_error_response(std::move(body.error()));
  const std::string caller = request.peer ? request.peer->ip_text() : std::string("local");
  auto token = state.shared->sessions.redeem(body->code, caller, std::chrono::steady_clock::now());
  if (!token) co_return api_error_response(std::move(token.error()));
  co_return json_reply(200, json::to_text(PairAnswer{std::move(*token)}));
}

}  // namespace corvalith::server
